#include "recordfields.h"

#include "documenttemplate.h"

#include "courts/legalnumbers.h"
#include "data/columns.h"

#include <vector>

namespace {

// The register's pages, in their order: the labels of the titled fields each shows, then its
// annotation block.
struct Page {
    const char* name;
    bool opposing;
    std::vector<const char*> labelIds;
    const char* annotations;      // the block's column
    const char* annotationsTitle; // and its name
};

const std::vector<Page>& pages() {
    static const std::vector<Page> list = {
        {"Autor",
         false,
         {"Label00", "Label000", "Label001", "Label002", "Label003", "Label008", "Label009", "Label010",
          "Label011", "Label004", "Label006", "Label007", "Label005"},
         "AGE_ANOTACOES",
         "Anotações"},
        {"Processo",
         false,
         {"Label014", "Label015", "Label016", "Label017", "Label018"},
         "AGE_ANOTACOESpro",
         "Anotações do processo"},
        {"Audiência",
         false,
         {"Label020", "Label021", "Label022"},
         "AGE_ANOTACOESaud",
         "Anotações da audiência"},
        {"Parte Contrária",
         true,
         {"Label024", "Label025", "Label026", "Label027", "Label028", "Label032", "Label033", "Label034",
          "Label035", "Label030", "Label031", "Label029"},
         "AGE_ANOTACOESpc",
         "Anotações da parte contrária"},
    };
    return list;
}

const QString kOpposing = QStringLiteral(" (parte contrária)");

// The other names a title is known by: "Nº do Processo" is also "Número do Processo".
QStringList spelledOut(const QString& title) {
    static const QString abbreviated = QStringLiteral("Nº ");
    if (!title.startsWith(abbreviated))
        return {};
    return {QStringLiteral("Número ") + title.mid(abbreviated.size())};
}

} // namespace

QString RecordFields::fieldTitle(const QString& title) {
    QString field = title.trimmed();
    while (field.endsWith(u':'))
        field = field.chopped(1).trimmed();
    return field;
}

RecordFields::RecordFields(const TitleCatalogue::TitleLookup& titles) {
    for (const Page& page : pages()) {
        const QString group = QString::fromUtf8(page.name);
        const QString suffix = page.opposing ? kOpposing : QString();
        for (const char* labelId : page.labelIds) {
            const TitleCatalogue::Entry* entry = TitleCatalogue::byId(QString::fromUtf8(labelId));
            const QString current = fieldTitle(titles ? titles(entry->id) : QString());
            const QString standard = fieldTitle(entry->defaultTitle);
            DocumentFields::Field field{
                (current.isEmpty() ? standard : current) + suffix, {}, group, entry->field};
            for (const QString& other : QStringList{standard} + spelledOut(current) + spelledOut(standard)) {
                if (other + suffix != field.title && !field.otherTitles.contains(other + suffix))
                    field.otherTitles.append(other + suffix);
            }
            add(std::move(field));
        }
        DocumentFields::Field block{
            QString::fromUtf8(page.annotationsTitle), {}, group, QString::fromUtf8(page.annotations)};
        if (block.column == u"AGE_ANOTACOES")
            block.otherTitles = {QStringLiteral("Anotações do autor")};
        add(std::move(block));
    }
    for (DocumentFields::Field& office : DocumentFields::officeFields())
        m_catalogue.add(std::move(office));
}

void RecordFields::add(DocumentFields::Field field) {
    if (field.column == u"AGE_NOME")
        m_nameIndex = static_cast<int>(m_columns.size());
    m_columns.append(Columns::indexOf(field.column));
    m_columnNames.append(field.column);
    m_catalogue.add(std::move(field));
}

DocumentFields::Values RecordFields::values(const QStringList& record, const QStringList& officeTexts) const {
    QStringList texts;
    texts.reserve(m_columns.size() + officeTexts.size());
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const QString text = record.value(i);
        const LegalNumbers::Checked number = LegalNumbers::checkField(m_columnNames[i], text);
        texts.append(number.valid ? number.written : text);
    }
    return m_catalogue.values(texts + officeTexts);
}

QString RecordFields::name(const QStringList& record) const {
    return record.value(m_nameIndex);
}

QStringList RecordFields::unknownIn(const DocumentTemplate& documentTemplate) const {
    return documentTemplate.unknownFields(m_catalogue.values({}));
}
