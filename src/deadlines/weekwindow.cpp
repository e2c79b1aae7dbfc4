#include "weekwindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "deadlinepreferences.h"
#include "publications/officelawyers.h"
#include "register/dateedits.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {

const QString kEveryLawyer = QStringLiteral("Todos");
const QString kNoOfficeLawyer = QStringLiteral("Sem advogado do escritório");
// Deadlines read to size the printed columns.
constexpr qsizetype kSampleRows = 200;

QDate typedDate(const QLineEdit* edit) {
    return QDate::fromString(edit->text().trimmed(), u"dd/MM/yyyy");
}

} // namespace

WeekWindow::WeekWindow(const ProgramFolders& folders, const Clock& clock,
                       TitleCatalogue::TitleLookup titleLookup, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_folders(folders), m_clock(clock), m_titles(std::move(titleLookup)) {
    for (const WeekList::Period period : WeekList::periods())
        ui.ComboPeriodo->addItem(WeekList::periodText(period), static_cast<int>(period));
    ui.ComboPeriodo->setCurrentIndex(ui.ComboPeriodo->findData(static_cast<int>(WeekList::Period::Week)));
    ui.ComboAdvogado->addItem(kEveryLawyer);
    ui.GridPrazosSemana->setModel(&m_model);
    ui.GridPrazosSemana->verticalHeader()->hide();
    ui.GridPrazosSemana->verticalHeader()->setDefaultSectionSize(ui.GridPrazosSemana->fontMetrics().height() +
                                                                 6);
    // Columns are sized from the rows around those shown, never from every row of a long list.
    ui.GridPrazosSemana->verticalHeader()->setResizeContentsPrecision(200);
    ui.GridPrazosSemana->horizontalHeader()->setStretchLastSection(true);
    ui.LabelLegenda->setText(
        QStringLiteral("<span style=\"background-color:#FFE4E1; color:#B00000\">&nbsp;Vencido&nbsp;</span> "
                       "&nbsp; <span style=\"background-color:#FFF3B0\"><b>&nbsp;Vence hoje&nbsp;</b></span> "
                       "&nbsp; <span style=\"color:#A05000\">A vencer</span>: a partir da data de aviso "
                       "do prazo &nbsp; · &nbsp; Os prazos concluídos não aparecem."));
    for (QLabel* label : {ui.LabelTotal})
        label->setTextFormat(Qt::PlainText);

    auto* dates = new DateEdits(this);
    dates->add(ui.EditDe, {u'/', false, 10, false});
    dates->add(ui.EditAte, {u'/', false, 10, false});
    connect(dates, &DateEdits::errorOccurred, this,
            [this](const QString& message) { Dialogs::error(this, message); });
    for (QLineEdit* edit : {ui.EditDe, ui.EditAte})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (typedDate(ui.EditDe).isValid() && typedDate(ui.EditAte).isValid()) {
                refresh();
                ui.GridPrazosSemana->resizeColumnsToContents();
            }
        });
    for (QComboBox* combo : {ui.ComboAdvogado, ui.ComboPeriodo})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            showRange();
            ui.GridPrazosSemana->setColumnHidden(WeekList::kLawyerColumn,
                                                 lawyerChoice().kind == LawyerNames::Choice::Kind::Lawyer);
            refresh();
            ui.GridPrazosSemana->resizeColumnsToContents();
        });
    connect(&m_model, &WeekListModel::readFailed, this,
            [this](const QString& message) { Dialogs::error(this, message); });
    connect(ui.GridPrazosSemana, &QTableView::doubleClicked, this, &WeekWindow::rowActivated);
    connect(ui.BtnImprimirPrazos, &QPushButton::clicked, this, &WeekWindow::BtnImprimirPrazosClick);
    connect(ui.BtnSalvarPDFPrazos, &QPushButton::clicked, this, &WeekWindow::BtnSalvarPDFPrazosClick);
    connect(ui.BtnPrazosLancados, &QPushButton::clicked, this, &WeekWindow::entrySheetRequested);
    connect(ui.BtnFechar, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(ui.BtnFechar);
    connect(ui.CheckMostrarAoIniciar, &QCheckBox::toggled, this, [this] {
        if (!m_loading)
            savePreferences();
    });
    connect(ui.SpinAvisoPadrao, &QSpinBox::valueChanged, this, [this](int days) {
        if (m_loading)
            return;
        savePreferences();
        emit warningDaysChanged(days);
    });
    m_model.setTitles(titles());
    showRange();
    centreOnScreen();
}

QStringList WeekWindow::titles() const {
    return {QStringLiteral("Vencimento"),
            QStringLiteral("Situação"),
            DeadlinePrinting::columnTitle(m_titles(QStringLiteral("Label000"))),
            DeadlinePrinting::columnTitle(m_titles(QStringLiteral("Label014"))),
            QStringLiteral("Prazo"),
            DeadlinePrinting::columnTitle(m_titles(QStringLiteral("Label018")))};
}

void WeekWindow::readPreferences() {
    DeadlinePreferences preferences;
    try {
        preferences = DeadlinePreferences::read(m_folders.meudir);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
    m_loading = true;
    ui.CheckMostrarAoIniciar->setChecked(preferences.weekAtStartUp);
    ui.SpinAvisoPadrao->setValue(preferences.warningDays);
    m_loading = false;
}

void WeekWindow::savePreferences() {
    DeadlinePreferences preferences;
    preferences.weekAtStartUp = ui.CheckMostrarAoIniciar->isChecked();
    preferences.warningDays = ui.SpinAvisoPadrao->value();
    try {
        preferences.write(m_folders.meudir);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
}

void WeekWindow::startUp() {
    readPreferences();
    emit warningDaysChanged(warningDays());
    if (!ui.CheckMostrarAoIniciar->isChecked() || !m_data || !m_data->ADOConnection1->connected())
        return;
    try {
        m_calendars = CourtCalendars::read(m_data->ADOConnection1->database());
        readLawyers();
        m_model.setTitles(titles());
        const WeekList::Bounds shown = bounds();
        if (WeekList::select(m_data->ADOConnection1->database(), shown).isEmpty())
            return;
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    open();
}

void WeekWindow::open() {
    if (!m_data || !m_data->ADOConnection1->connected()) {
        Dialogs::message(this, QStringLiteral("A conexão com a base de dados não está aberta."));
        return;
    }
    try {
        m_calendars = CourtCalendars::read(m_data->ADOConnection1->database());
        readLawyers();
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
    m_model.setTitles(titles());
    show();
    raise();
    activateWindow();
    refresh();
    ui.GridPrazosSemana->resizeColumnsToContents();
}

// "Todos", each of the office's lawyers ("Advogados do Escritório") and the records naming
// none of them; in an office that has not listed its lawyers, each lawyer the records name.
// The one chosen stays chosen.
void WeekWindow::readLawyers() {
    const Database db = m_data->ADOConnection1->database();
    m_officeLawyers.clear();
    for (const OfficeLawyer& lawyer : OfficeLawyers::lawyers(db))
        m_officeLawyers << lawyer.name;
    const QString chosen = ui.ComboAdvogado->currentText();
    m_loading = true;
    const QSignalBlocker quiet(ui.ComboAdvogado);
    ui.ComboAdvogado->clear();
    ui.ComboAdvogado->addItem(kEveryLawyer);
    ui.ComboAdvogado->addItems(m_officeLawyers.isEmpty() ? WeekList::lawyers(db) : m_officeLawyers);
    if (!m_officeLawyers.isEmpty())
        ui.ComboAdvogado->addItem(kNoOfficeLawyer);
    const int kept = ui.ComboAdvogado->findText(chosen);
    ui.ComboAdvogado->setCurrentIndex(kept >= 0 ? kept : 0);
    m_loading = false;
}

LawyerNames::Choice WeekWindow::lawyerChoice() const {
    if (ui.ComboAdvogado->currentIndex() <= 0)
        return LawyerNames::Choice::everyone();
    if (ui.ComboAdvogado->currentText() == kNoOfficeLawyer && !m_officeLawyers.isEmpty())
        return LawyerNames::Choice::noneOf(m_officeLawyers);
    return LawyerNames::Choice::lawyer(ui.ComboAdvogado->currentText());
}

void WeekWindow::showRange() {
    const bool range = ui.ComboPeriodo->currentData().toInt() == static_cast<int>(WeekList::Period::Range);
    for (QWidget* control : std::initializer_list<QWidget*>{ui.LabelDe, ui.EditDe, ui.LabelAte, ui.EditAte})
        control->setVisible(range);
}

WeekList::Bounds WeekWindow::bounds() const {
    const auto period = static_cast<WeekList::Period>(ui.ComboPeriodo->currentData().toInt());
    return WeekList::bounds(period, m_clock.today(), m_calendars, typedDate(ui.EditDe),
                            typedDate(ui.EditAte));
}

void WeekWindow::refresh() {
    if (!isVisible() || m_loading || !m_data || !m_data->ADOConnection1->connected())
        return;
    QTableView* grid = ui.GridPrazosSemana;
    const QModelIndex current = grid->currentIndex();
    const qint64 kept = current.isValid() ? m_model.list().ids().value(current.row()) : 0;
    const int scrolled = grid->verticalScrollBar()->value();
    const WeekList::Bounds shown = bounds();
    const QDate today = m_clock.today();
    if (!shown.first.isValid() && !shown.last.isValid()) {
        m_model.setList({}, today);
        ui.LabelTotal->setText(QStringLiteral("Informe as datas do período (dd/mm/aaaa)."));
        return;
    }
    if (shown.first.isValid() && shown.last < shown.first) {
        m_model.setList({}, today);
        ui.LabelTotal->setText(QStringLiteral("A data final do período vem antes da inicial."));
        return;
    }
    try {
        m_model.setList(WeekList::select(m_data->ADOConnection1->database(), shown, lawyerChoice()), today);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    ui.LabelTotal->setText(QStringLiteral("%L1 prazo(s) em aberto: %2")
                               .arg(m_model.rowCount())
                               .arg(WeekList::boundsText(shown, today)));
    const qsizetype row = kept ? m_model.list().indexOf(kept) : -1;
    if (row >= 0)
        grid->setCurrentIndex(m_model.index(static_cast<int>(row), 0));
    grid->verticalScrollBar()->setValue(scrolled);
}

void WeekWindow::calendarsChanged() {
    if (!isVisible())
        return;
    try {
        m_calendars = CourtCalendars::read(m_data->ADOConnection1->database());
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    refresh();
}

// The deadline's record in the register; a deadline kept when its record was deleted opens in
// "Prazos", where it is concluded or deleted.
void WeekWindow::rowActivated(const QModelIndex& index) {
    if (!index.isValid())
        return;
    WeekList::Row row;
    try {
        row = m_model.list().row(index.row());
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    if (!row.present)
        return;
    if (row.recordPresent)
        emit recordRequested(row.code);
    else
        emit deadlinesRequested(row.code);
}

DeadlinePrinting::Document WeekWindow::document() const {
    const WeekList& list = m_model.list();
    const QDate today = m_model.today();
    const Database db = m_data->ADOConnection1->database();
    DeadlinePrinting::Document made;
    made.heading.office = m_officeName ? m_officeName().simplified() : QString();
    made.heading.title = QStringLiteral("Prazos da Semana");
    // A period of the user's own dates is named by them alone.
    made.heading.period = WeekList::boundsText(bounds(), today);
    if (ui.ComboPeriodo->currentData().toInt() != static_cast<int>(WeekList::Period::Range))
        made.heading.period.prepend(ui.ComboPeriodo->currentText() + QStringLiteral(" — "));
    QStringList lines;
    if (ui.ComboAdvogado->currentIndex() > 0)
        lines << QStringLiteral("Advogado: ") + ui.ComboAdvogado->currentText();
    lines << QStringLiteral("%L1 prazo(s) em aberto, por data de vencimento").arg(list.size());
    made.heading.header = lines.join(u'\n');
    made.heading.printed = m_clock.now();
    made.titles = titles();
    if (lawyerChoice().kind == LawyerNames::Choice::Kind::Lawyer)
        made.titles.removeLast(); // the lawyer's, named in the heading
    made.title = QStringLiteral("Prazos da Semana");
    made.count = static_cast<int>(list.size());
    addRows(made, db, list.ids(), today);
    return made;
}

void WeekWindow::addRows(DeadlinePrinting::Document& document, const Database& db, const QVector<qint64>& ids,
                         QDate today) {
    const qsizetype columns = document.titles.size();
    for (const WeekList::Row& row : WeekList::readRows(
             db, std::span<const qint64>(ids).first(std::min<qsizetype>(ids.size(), kSampleRows))))
        document.rows.sample << WeekList::cells(row, today).first(columns);
    // A block of rows read at a time: memory stays that of a block whatever the list's length.
    document.rows.next = [db, ids, today, columns, block = QVector<WeekList::Row>(), next = qsizetype(0),
                          place = qsizetype(0)](QStringList& texts) mutable {
        constexpr qsizetype kBlock = 256;
        if (place >= block.size()) {
            if (next >= ids.size())
                return false;
            const qsizetype size = std::min(kBlock, ids.size() - next);
            block = WeekList::readRows(db, std::span<const qint64>(ids).subspan(next, size));
            next += size;
            place = 0;
        }
        texts = WeekList::cells(block[place++], today).first(columns);
        for (QString& text : texts)
            if (text.isEmpty())
                text = QStringLiteral(" ");
        return true;
    };
}

// "Prazos da Semana - 10-03-2026 a 19-03-2026 - Dra. Ana Müller.pdf": the due dates the list
// covers and the lawyer chosen.
QString WeekWindow::pdfName() const {
    const WeekList::Bounds shown = bounds();
    const QDate first = shown.first.isValid() ? shown.first : m_clock.today();
    QString name = QStringLiteral("Prazos da Semana - ") + first.toString(u"dd-MM-yyyy");
    if (shown.last.isValid() && shown.last != first)
        name += QStringLiteral(" a ") + shown.last.toString(u"dd-MM-yyyy");
    if (ui.ComboAdvogado->currentIndex() > 0)
        name += QStringLiteral(" - ") + ui.ComboAdvogado->currentText();
    return DeadlinePrinting::fileNameOf(name) + QStringLiteral(".pdf");
}

void WeekWindow::BtnImprimirPrazosClick() {
    DeadlinePrinting::print(this, pdfName(), [this] { return document(); });
}

void WeekWindow::BtnSalvarPDFPrazosClick() {
    DeadlinePrinting::savePdf(this, pdfName(), [this] { return document(); });
}
