#include "wordsearchbar.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "data/basepart.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/sharedtable.h"
#include "resultsmodel.h"
#include "wordsearchsql.h"

#include <QAbstractTextDocumentLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTextDocument>

namespace {

// Paints a passage's markup: our bold around the words found, the record's text as text.
class PassageDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString html = index.data(ResultsModel::PassageHtmlRole).toString();
        item.text.clear();
        QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QTextDocument document;
        document.setDefaultFont(item.font);
        document.setDocumentMargin(0);
        document.setHtml(html);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = item.palette;
        context.palette.setColor(QPalette::Text, item.palette.color(item.state & QStyle::State_Selected
                                                                        ? QPalette::HighlightedText
                                                                        : QPalette::Text));
        painter->save();
        painter->translate(text.left(), text.top() + (text.height() - document.size().height()) / 2);
        painter->setClipRect(text.translated(-text.topLeft()));
        context.clip = QRectF(text.translated(-text.topLeft()));
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }
};

bool isOpenKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

WordSearchBar::WordSearchBar(TitleCatalogue::TitleLookup titles, QWidget* parent)
    : QWidget(parent), m_titles(std::move(titles)) {
    ui.setupUi(this);
    ui.GridResultados->hide();
    connect(ui.BtnPesquisaGeral, &QPushButton::clicked, this, &WordSearchBar::BtnPesquisaGeralClick);
    connect(ui.EditPesquisaGeral, &QLineEdit::returnPressed, this, &WordSearchBar::BtnPesquisaGeralClick);
    connect(ui.BtnLimparPesquisaGeral, &QPushButton::clicked, this,
            &WordSearchBar::BtnLimparPesquisaGeralClick);
    // Wherever the cursor is in the window that hosts the bar.
    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &WordSearchBar::focusSearch);
    ui.GridResultados->installEventFilter(this);
}

WordSearchBar::~WordSearchBar() = default;

void WordSearchBar::attachData(DataModule* dataModule) {
    m_data = dataModule;
    m_table = dataModule->ADOTable1;
    m_results = new ResultsModel(m_table, m_titles, this);
    // The passage of a record found by another part's rows (its case's movements): the first of
    // them that holds the words.
    m_results->setMovementTexts([this](qint64 code) {
        constexpr int kMostTexts = 200;
        QStringList texts;
        try {
            for (const BasePart* part : BaseParts::all())
                texts += part->wordTexts(m_data->ADOConnection1->database(), code, kMostTexts);
        } catch (const AppError&) {
            // the passage stays empty; the record is listed all the same
        }
        return texts;
    });
    QTableView* grid = ui.GridResultados;
    grid->setModel(m_results);
    grid->setItemDelegateForColumn(ResultsModel::kPassage, new PassageDelegate(grid));
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Six results in sight at the least, where the screen is a laptop's; twelve where the
    // window has room.
    const int rows = grid->verticalHeader()->defaultSectionSize();
    const int around = grid->horizontalHeader()->sizeHint().height() + 2 * grid->frameWidth() +
                       grid->horizontalScrollBar()->sizeHint().height();
    grid->setMinimumHeight(around + 6 * rows);
    grid->setMaximumHeight(around + 12 * rows);
    grid->setColumnWidth(ResultsModel::kName, 220);
    // A case number whole, as the courts number them.
    grid->setColumnWidth(ResultsModel::kCaseNumber,
                         grid->fontMetrics().horizontalAdvance(QStringLiteral("0000000-00.0000.0.00.0000")) +
                             16);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowChosen(current.row()); });
    connect(grid, &QTableView::doubleClicked, this, &WordSearchBar::recordOpened);
    connect(m_table, &SharedTable::wordSearchChanged, this, &WordSearchBar::searchChanged);
    connect(m_table, &SharedTable::currentChanged, this, &WordSearchBar::showCurrentRow);
    connect(m_results, &QAbstractItemModel::modelReset, this, [this] {
        showCount();
        showCurrentRow();
    });
    connect(m_results, &QAbstractItemModel::rowsInserted, this, &WordSearchBar::showCount);
    connect(m_results, &QAbstractItemModel::rowsRemoved, this, &WordSearchBar::showCount);
}

void WordSearchBar::BtnPesquisaGeralClick() {
    // Without a base open there is nothing to search (and no storage to write the query for).
    if (!m_table || !m_table->active())
        return;
    const QString typed = ui.EditPesquisaGeral->text();
    if (typed.trimmed().isEmpty()) {
        BtnLimparPesquisaGeralClick();
        return;
    }
    try {
        const WordSearch::Query query = WordSearch::parse(typed);
        if (query.isEmpty()) {
            Dialogs::message(this, QStringLiteral("Digite ao menos uma palavra (letras ou números) para "
                                                  "pesquisar."));
            return;
        }
        m_table->setWordSearch(WordSearchSql::build(query, m_data->ADOConnection1->database().isServer()));
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
}

void WordSearchBar::BtnLimparPesquisaGeralClick() {
    if (!m_table)
        return;
    try {
        m_table->setWordSearch(std::nullopt);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
}

void WordSearchBar::focusSearch() {
    ui.EditPesquisaGeral->setFocus(Qt::ShortcutFocusReason);
    ui.EditPesquisaGeral->selectAll();
}

// The table's word search, made here or cleared anywhere, is what the bar shows.
void WordSearchBar::searchChanged() {
    const std::optional<WordMatch>& words = m_table->wordSearch();
    if (words && ui.EditPesquisaGeral->text() != words->typed)
        ui.EditPesquisaGeral->setText(words->typed);
    if (!words)
        ui.EditPesquisaGeral->clear();
    WordSearch::Query query;
    try {
        if (words)
            query = WordSearch::parse(words->typed);
    } catch (const AppError&) {
        // It was read once when it was made.
    }
    m_results->setQuery(query);
    ui.GridResultados->setVisible(words.has_value());
    ui.BtnLimparPesquisaGeral->setEnabled(words.has_value());
    showCount();
}

void WordSearchBar::showCount() {
    if (!m_table->wordSearch()) {
        ui.LabelResultados->clear();
        return;
    }
    const int found = m_table->recordCount();
    ui.LabelResultados->setText(found == 0   ? QStringLiteral("Nenhum registro tem estas palavras.")
                                : found == 1 ? QStringLiteral("1 registro encontrado")
                                             : QStringLiteral("%L1 registros encontrados").arg(found));
}

void WordSearchBar::showCurrentRow() {
    const int row = m_table->currentRow();
    const QModelIndex current = ui.GridResultados->currentIndex();
    if (row < 0 || row >= m_results->rowCount() || (current.isValid() && current.row() == row))
        return;
    m_syncing = true;
    const QModelIndex target = m_results->index(row, current.isValid() ? current.column() : 0);
    ui.GridResultados->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
    ui.GridResultados->scrollTo(target);
    m_syncing = false;
}

void WordSearchBar::currentRowChosen(int row) {
    if (m_syncing || m_table->reshaping() || row < 0 || row == m_table->currentRow())
        return;
    try {
        m_table->moveTo(row);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        showCurrentRow();
    }
}

bool WordSearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.GridResultados && event->type() == QEvent::KeyPress &&
        isOpenKey(static_cast<QKeyEvent*>(event))) {
        emit recordOpened();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
