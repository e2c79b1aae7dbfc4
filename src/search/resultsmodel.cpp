#include "resultsmodel.h"

#include "data/columns.h"
#include "data/sharedtable.h"
#include "passage.h"

ResultsModel::ResultsModel(SharedTable* table, TitleCatalogue::TitleLookup titles, QObject* parent)
    : GridModel(table,
                {{QStringLiteral("AGE_NOME"), TitleCatalogue::fieldName(QStringLiteral("AGE_NOME"), titles)},
                 {QStringLiteral("AGE_PROC"), TitleCatalogue::fieldName(QStringLiteral("AGE_PROC"), titles)},
                 {QString(), QStringLiteral("Trecho")}},
                parent),
      m_titles(std::move(titles)) {}

void ResultsModel::setQuery(WordSearch::Query query) {
    beginResetModel();
    m_query = std::move(query);
    endResetModel();
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != kPassage)
        return GridModel::data(index, role);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != PassageHtmlRole)
        return {};
    Schema::Record record = Schema::emptyRecord();
    for (int column = 0; column < Columns::count(); ++column)
        record[column] = table()->cellText(index.row(), column);
    std::optional<Passage::Shown> shown = Passage::find(record, m_query);
    QString field;
    if (shown) {
        field = TitleCatalogue::fieldName(Columns::at(shown->column).name, m_titles);
    } else if (m_movementTexts) {
        // Found by a movement of its case.
        for (const QString& text : m_movementTexts(record[0].toLongLong()))
            if ((shown = Passage::findInText(text, m_query)))
                break;
        field = QStringLiteral("Andamento");
    }
    if (!shown)
        return {};
    if (role == PassageHtmlRole)
        return QStringLiteral("<i>%1:</i> %2").arg(field.toHtmlEscaped(), shown->html);
    return QStringLiteral("%1: %2").arg(field, shown->plain);
}
