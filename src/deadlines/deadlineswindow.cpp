#include "deadlineswindow.h"

#include "common/apperror.h"
#include "common/combochoice.h"
#include "common/dialogs.h"
#include "common/settingsfiles.h"
#include "courts/courtlist.h"
#include "courts/legalnumbers.h"
#include "courts/localholidays.h"
#include "data/columns.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/recordreader.h"
#include "history/historyreader.h"
#include "memorypages.h"
#include "register/dateedits.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QStringListModel>

namespace {

QString shortDate(QDate date) {
    return date.isValid() ? date.toString(u"dd/MM/yyyy") : QString();
}

QDate typedDate(const QLineEdit* edit) {
    return QDate::fromString(edit->text().trimmed(), u"dd/MM/yyyy");
}

// A whole date typed that no calendar has (31/02/2026): refused, never moved to the month's
// last day as the register's dates are.
bool impossibleDate(const QString& typed) {
    const QString text = typed.trimmed();
    static const QRegularExpression whole(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch match = whole.match(text);
    if (!match.hasMatch())
        return false;
    const int year =
        match.captured(3).size() == 2 ? 2000 + match.captured(3).toInt() : match.captured(3).toInt();
    return !QDate(year, match.captured(2).toInt(), match.captured(1).toInt()).isValid();
}

QString eventColumn(const Deadline& deadline) {
    const Deadlines::Request& request = deadline.request;
    switch (request.event) {
    case Deadlines::Event::Notice:
        return QStringLiteral("Intimação em %1").arg(shortDate(request.date));
    case Deadlines::Event::GazetteAvailability:
        return QStringLiteral("DJEN, disponibilizada em %1").arg(shortDate(request.date));
    case Deadlines::Event::ElectronicDomicile:
        return request.openedOn.isValid()
                   ? QStringLiteral("Domicílio, enviada em %1, aberta em %2")
                         .arg(shortDate(request.date), shortDate(request.openedOn))
                   : QStringLiteral("Domicílio, enviada em %1").arg(shortDate(request.date));
    }
    return {};
}

QString daysColumn(const Deadline& deadline) {
    const int days = deadline.request.days;
    return deadline.request.doubled ? QStringLiteral("%1 (em dobro: %2)").arg(days).arg(days * 2)
                                    : QString::number(days);
}

} // namespace

DeadlinesWindow::DeadlinesWindow(const ProgramFolders& folders, const Clock& clock, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_folders(folders), m_clock(clock) {
    m_list.setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Intimação"),
                                      QStringLiteral("Dias"), QStringLiteral("Contagem"),
                                      QStringLiteral("Vencimento"), QStringLiteral("Concluído em")});
    m_memory.setHorizontalHeaderLabels(MemoryPages::titles());
    ui.GridPrazos->setModel(&m_list);
    ui.GridMemoria->setModel(&m_memory);
    for (QTableView* grid : {ui.GridPrazos, ui.GridMemoria}) {
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        grid->horizontalHeader()->setStretchLastSection(true);
    }
    for (const Deadlines::Event event : Deadlines::events())
        ui.ComboEvento->addItem(Deadlines::eventText(event), static_cast<int>(event));
    for (const auto counting : {Deadlines::Counting::BusinessDays, Deadlines::Counting::CalendarDays})
        ui.ComboContagem->addItem(Deadlines::countingText(counting), static_cast<int>(counting));
    for (const CourtList::Court& court : CourtList::all())
        ui.ComboTribunal->addItem(court.acronym);
    // A sign and a fourth digit are kept, so that "-5" and "1000" are refused with a word
    // instead of read as 5 and 100.
    ui.EditDias->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?\\d{0,4}")), this));
    ui.EditDescricao->setMaxLength(200);
    ui.ComboComarca->lineEdit()->setMaxLength(100);
    ui.ComboComarca->setInsertPolicy(QComboBox::NoInsert);
    for (QLabel* label : findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // Room for the lines of the texts that wrap, which a layout does not make for them: the due
    // date's line may carry the missing act and the unknown city after the date.
    for (QLabel* label : {ui.LabelVencimento, ui.LabelResumo, ui.LabelCalendario}) {
        const int lines = label == ui.LabelVencimento ? 3 : 2;
        label->setMinimumHeight(lines * QFontMetrics(label->font()).lineSpacing() + 2);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    // Dates typed as the register's are: "/" put in while typing, completed when left.
    m_dates = new DateEdits(this);
    m_dates->add(ui.EditInicio, {u'/', false, 10, false});
    m_dates->add(ui.EditAberta, {u'/', false, 10, false});
    for (QLineEdit* edit : {ui.EditInicio, ui.EditAberta})
        edit->installEventFilter(this); // seen before the register's completion
    connect(m_dates, &DateEdits::errorOccurred, this,
            [this](const QString& message) { Dialogs::error(this, message); });

    auto* completer = new QCompleter(new QStringListModel(this), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    ui.EditDescricao->setCompleter(completer);
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this] { usualChosen(); });

    // Everything typed counts the deadline again at once.
    for (QLineEdit* edit :
         {ui.EditDescricao, ui.EditInicio, ui.EditAberta, ui.EditDias, ui.ComboComarca->lineEdit()}) {
        connect(edit, &QLineEdit::textEdited, this, &DeadlinesWindow::edited);
        connect(edit, &QLineEdit::textChanged, this, &DeadlinesWindow::recount);
    }
    connect(ui.EditDescricao, &QLineEdit::textEdited, this, &DeadlinesWindow::usualChosen);
    for (QComboBox* combo : {ui.ComboEvento, ui.ComboContagem, ui.ComboTribunal, ui.ComboComarca}) {
        connect(combo, &QComboBox::activated, this, &DeadlinesWindow::edited);
        connect(combo, &QComboBox::currentIndexChanged, this, &DeadlinesWindow::recount);
    }
    connect(ui.ComboEvento, &QComboBox::currentIndexChanged, this, [this] {
        showEventFields(static_cast<Deadlines::Event>(ui.ComboEvento->currentData().toInt()));
    });
    connect(ui.ComboTribunal, &QComboBox::currentIndexChanged, this, &DeadlinesWindow::fillComarcas);
    for (QCheckBox* check : {ui.CheckDobro, ui.CheckSemSuspensao}) {
        connect(check, &QCheckBox::clicked, this, &DeadlinesWindow::edited);
        connect(check, &QCheckBox::toggled, this, &DeadlinesWindow::recount);
    }
    connect(ui.SpinAviso, &QSpinBox::valueChanged, this, [this] {
        edited();
        recount();
    });
    connect(ui.GridPrazos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { chooseRow(current.isValid() ? current.row() : -1); });

    connect(ui.BtnNovoPrazo, &QPushButton::clicked, this, &DeadlinesWindow::BtnNovoPrazoClick);
    connect(ui.BtnGravarPrazo, &QPushButton::clicked, this, &DeadlinesWindow::BtnGravarPrazoClick);
    connect(ui.BtnConcluirPrazo, &QPushButton::clicked, this, &DeadlinesWindow::BtnConcluirPrazoClick);
    connect(ui.BtnExcluirPrazo, &QPushButton::clicked, this, &DeadlinesWindow::BtnExcluirPrazoClick);
    connect(ui.BtnImprimirMemoria, &QPushButton::clicked, this, &DeadlinesWindow::BtnImprimirMemoriaClick);
    connect(ui.BtnFechar, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(ui.BtnFechar);
    ui.Divisao->setStretchFactor(0, 2);
    ui.Divisao->setStretchFactor(1, 3);
    showEventFields(Deadlines::Event::Notice);
    centreOnScreen();
}

// A date that does not exist stays as typed when the edit is left, for the count to refuse it.
bool DeadlinesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == ui.EditInicio || watched == ui.EditAberta) &&
        impossibleDate(static_cast<QLineEdit*>(watched)->text()))
        return true;
    return FormWindow::eventFilter(watched, event);
}

// Closing with a deadline typed and not kept asks first.
void DeadlinesWindow::closeEvent(QCloseEvent* event) {
    if (!mayLeaveEditor()) {
        event->ignore();
        return;
    }
    FormWindow::closeEvent(event);
}

DeadlineStore DeadlinesWindow::store() const {
    DeadlineStore deadlines(m_data->ADOConnection1->database(), m_clock);
    deadlines.setDefaultWarningDays(m_warningDays);
    return deadlines;
}

// The office's usual deadlines; the lines of the file that are not one are named, once.
void DeadlinesWindow::readUsualDeadlines() {
    const UsualDeadlines::List usual =
        UsualDeadlines::read(m_folders.meudir + SettingsFiles::kUsualDeadlines);
    m_usual = usual.entries;
    if (usual.problems.isEmpty() || usual.problems == m_usualProblemsTold)
        return;
    m_usualProblemsTold = usual.problems;
    constexpr qsizetype kShown = 10;
    QStringList lines = usual.problems.first(std::min(kShown, usual.problems.size()));
    if (usual.problems.size() > kShown)
        lines << QStringLiteral("… e mais %L1 linha(s).").arg(usual.problems.size() - kShown);
    Dialogs::message(this, QStringLiteral("Algumas linhas da lista de prazos usuais não foram entendidas e "
                                          "ficaram fora da lista:\n\n%1")
                               .arg(lines.join(u'\n')));
}

void DeadlinesWindow::showFor(qint64 code) {
    if (code != m_code && !mayLeaveEditor())
        return;
    const qint64 previous = m_code;
    try {
        m_code = code;
        readRecord();
        m_calendars = CourtCalendars::read(m_data->ADOConnection1->database());
        readUsualDeadlines();
        QStringList descriptions;
        for (const UsualDeadlines::Entry& entry : m_usual)
            descriptions << entry.description;
        static_cast<QStringListModel*>(ui.EditDescricao->completer()->model())->setStringList(descriptions);
        if (code != previous) {
            fillList();
            if (m_recordDeleted && !m_deadlines.isEmpty()) {
                selectDeadline(m_deadlines.first().id);
                loadEditor(m_deadlines.first());
            } else {
                loadEditor(std::nullopt);
            }
        } else {
            refresh(); // what is being typed stays
        }
    } catch (const AppError& error) {
        m_code = previous;
        Dialogs::error(this, error.message());
        return;
    }
    show();
    keepWithinScreen();
    raise();
    activateWindow();
    if (!m_editing)
        ui.EditDescricao->setFocus(Qt::OtherFocusReason);
}

void DeadlinesWindow::readRecord() {
    const QList<int> columns = {
        Columns::indexOf(QStringLiteral("AGE_NOME")), Columns::indexOf(QStringLiteral("AGE_PROC")),
        Columns::indexOf(QStringLiteral("AGE_VARA")), Columns::indexOf(QStringLiteral("AGE_CIDADE")),
        Columns::indexOf(QStringLiteral("AGE_UF"))};
    const Database db = m_data->ADOConnection1->database();
    const StoredRows rows = readRecords(db, {&m_code, 1}, columns);
    m_recordDeleted = !rows.present(0);
    QStringList texts;
    if (m_recordDeleted) {
        // Its deadlines, kept when it was deleted, are concluded or deleted here, the record
        // named as it was then.
        if (store().ofRecord(m_code).isEmpty())
            throw AppError(QStringLiteral("O registro %1 não está mais na base.").arg(m_code));
        const History::Fields fields = History::fieldsWhenDeleted(db, m_code).value_or(History::Fields());
        for (const char* column : {"AGE_NOME", "AGE_PROC", "AGE_VARA", "AGE_CIDADE", "AGE_UF"})
            texts << fields.value(QString::fromLatin1(column));
    } else {
        texts = rows.texts(0);
    }
    m_name = texts.value(0);
    m_caseNumber = texts.value(1);
    m_division = texts.value(2);
    m_city = texts.value(3).simplified();
    m_state = texts.value(4).simplified().toUpper();
    m_courtOfCase = LegalNumbers::court(m_caseNumber);
    QString line =
        (m_recordDeleted ? QStringLiteral("Registro %1 (excluído) — %2") : QStringLiteral("Registro %1 — %2"))
            .arg(m_code)
            .arg(m_name);
    if (!m_caseNumber.isEmpty())
        line += QStringLiteral(" — Processo %1").arg(m_caseNumber);
    if (!m_courtOfCase.isEmpty())
        line += QStringLiteral(" (%1)").arg(m_courtOfCase);
    ui.LabelRegistro->setText(line);
    setWindowTitle(QStringLiteral("Prazos — %1").arg(m_name));
    ui.BtnNovoPrazo->setEnabled(!m_recordDeleted);
}

void DeadlinesWindow::refresh() {
    if (m_code <= 0 || !m_data)
        return;
    try {
        m_calendars = CourtCalendars::read(m_data->ADOConnection1->database());
        const std::optional<qint64> kept = m_editing ? std::optional(m_editing->id) : std::nullopt;
        fillList();
        if (kept) {
            const auto found = std::find_if(m_deadlines.begin(), m_deadlines.end(),
                                            [&](const Deadline& deadline) { return deadline.id == *kept; });
            if (found == m_deadlines.end()) {
                if (!m_dirty)
                    loadEditor(std::nullopt);
            } else if (!m_dirty) {
                loadEditor(*found);
                selectDeadline(found->id);
            } else {
                selectDeadline(found->id);
            }
        }
        recount();
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
}

void DeadlinesWindow::fillList() {
    m_deadlines = store().ofRecord(m_code);
    m_loading = true;
    m_list.removeRows(0, m_list.rowCount());
    const QDate today = m_clock.today();
    for (const Deadline& deadline : m_deadlines) {
        QList<QStandardItem*> items;
        const QDate recounted = recountedDue(deadline);
        QString due = dateWithWeekday(deadline.due);
        if (recounted.isValid())
            due += QStringLiteral(" — a recontar: %1").arg(shortDate(recounted));
        for (const QString& text :
             {deadline.description, eventColumn(deadline), daysColumn(deadline),
              Deadlines::countingText(deadline.request.counting), due, shortDate(deadline.doneOn)}) {
            auto* item = new QStandardItem(text);
            item->setToolTip(text);
            if (deadline.done()) {
                item->setForeground(Qt::gray);
            } else if (deadline.due < today) {
                item->setForeground(Qt::red);
                item->setToolTip(QStringLiteral("Vencido em %1").arg(dateWithWeekday(deadline.due)));
            } else if (deadline.due == today) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setToolTip(QStringLiteral("Vence hoje"));
            }
            items << item;
        }
        if (recounted.isValid()) {
            items[4]->setForeground(QColor(0xA0, 0x50, 0x00));
            items[4]->setToolTip(
                QStringLiteral(
                    "O calendário do tribunal mudou depois da contagem: agora o prazo vence em %1. "
                    "Abra o prazo e grave-o para guardar o novo vencimento.")
                    .arg(dateWithWeekday(recounted)));
        }
        m_list.appendRow(items);
    }
    m_row = -1;
    ui.GridPrazos->clearSelection();
    ui.GridPrazos->setCurrentIndex({});
    m_loading = false;
    ui.GridPrazos->resizeColumnsToContents();
}

// The due date an open deadline counts to on the court calendars as they are now, when a
// change of a calendar moved it and the new date was not kept; none otherwise.
QDate DeadlinesWindow::recountedDue(const Deadline& deadline) const {
    if (deadline.done())
        return {};
    try {
        const QDate due = store().count(deadline, m_calendars).deadline.due;
        return due != deadline.due ? due : QDate();
    } catch (const AppError&) {
        return {};
    }
}

void DeadlinesWindow::selectDeadline(qint64 id) {
    for (int row = 0; row < m_deadlines.size(); ++row) {
        if (m_deadlines[row].id != id)
            continue;
        m_loading = true;
        ui.GridPrazos->setCurrentIndex(m_list.index(row, 0));
        ui.GridPrazos->selectRow(row);
        m_loading = false;
        m_row = row;
        return;
    }
}

void DeadlinesWindow::fillCourts() {
    ui.ComboTribunal->setCurrentIndex(ui.ComboTribunal->findText(m_courtOfCase));
}

// The comarcas whose own days the court's calendar holds, and the cities the program knows
// for the court, offered for the deadline.
void DeadlinesWindow::fillComarcas() {
    const QString court = ui.ComboTribunal->currentText();
    QStringList names{QString()};
    if (!court.isEmpty())
        names += m_calendars.comarcas(court);
    if (const auto known = CourtList::find(court))
        for (const QString& city : LocalHolidays::citiesOf(*known))
            if (std::none_of(names.begin(), names.end(), [&](const QString& name) {
                    return foldedForComparison(name) == foldedForComparison(city);
                }))
                names << city;
    const bool loading = std::exchange(m_loading, true);
    replaceEntriesKeepingText(ui.ComboComarca, names);
    m_loading = loading;
}

// The comarca of the record's case: the one its number's origin code names, else the record's
// city (with its state when the court spans several), else one whose days the court's
// calendar holds named in the record's division.
QString DeadlinesWindow::comarcaOfRecord(const QString& court) const {
    const QString digits = LegalNumbers::digitsOf(m_caseNumber);
    if (LegalNumbers::caseNumber(m_caseNumber).kind == LegalNumbers::Checked::Kind::CaseNumber &&
        digits.size() == 20 && court == m_courtOfCase) {
        const QString origin = LocalHolidays::comarcaOfOrigin(court, digits.right(4));
        if (!origin.isEmpty())
            return origin;
    }
    if (!m_city.isEmpty()) {
        const auto known = CourtList::find(court);
        const QStringList states = known ? LocalHolidays::statesOf(*known) : QStringList();
        if (states.size() > 1 && states.contains(m_state) && LocalHolidays::stateOfCapital(m_city) != m_state)
            return QStringLiteral("%1/%2").arg(m_city, m_state);
        return m_city;
    }
    const QString division = foldedForComparison(m_division);
    QString named;
    for (const QString& name : m_calendars.comarcas(court))
        if (!division.isEmpty() && division.contains(foldedForComparison(name)))
            named = name;
    return named;
}

void DeadlinesWindow::showEventFields(Deadlines::Event event) {
    static const QHash<int, QString> labels = {
        {static_cast<int>(Deadlines::Event::Notice), QStringLiteral("Intimação em:")},
        {static_cast<int>(Deadlines::Event::GazetteAvailability), QStringLiteral("Disponibilizada em:")},
        {static_cast<int>(Deadlines::Event::ElectronicDomicile), QStringLiteral("Enviada em:")}};
    ui.LabelInicio->setText(labels.value(static_cast<int>(event)));
    const bool opens = event == Deadlines::Event::ElectronicDomicile;
    ui.LabelAberta->setVisible(opens);
    ui.EditAberta->setVisible(opens);
}

void DeadlinesWindow::loadEditor(const std::optional<Deadline>& deadline) {
    m_loading = true;
    m_draftOrigin = {};
    m_editing = deadline;
    const Deadline shown = deadline.value_or(Deadline{});
    ui.EditDescricao->setText(shown.description);
    ui.ComboEvento->setCurrentIndex(ui.ComboEvento->findData(static_cast<int>(shown.request.event)));
    ui.EditInicio->setText(shortDate(shown.request.date));
    ui.EditAberta->setText(shortDate(shown.request.openedOn));
    ui.EditDias->setText(deadline ? QString::number(shown.request.days) : QString());
    ui.ComboContagem->setCurrentIndex(ui.ComboContagem->findData(static_cast<int>(shown.request.counting)));
    ui.CheckDobro->setChecked(shown.request.doubled);
    ui.CheckSemSuspensao->setChecked(shown.request.suspensionLifted);
    ui.SpinAviso->setValue(deadline ? deadline->warningDays.value_or(Deadlines::kDefaultWarningDays)
                                    : m_warningDays);
    if (deadline)
        ui.ComboTribunal->setCurrentIndex(ui.ComboTribunal->findText(shown.court));
    else
        fillCourts();
    fillComarcas();
    const QString comarca = deadline ? shown.comarca : comarcaOfRecord(ui.ComboTribunal->currentText());
    ui.ComboComarca->setEditText(comarca);
    showEventFields(shown.request.event);
    m_dirty = false;
    m_loading = false;
    ui.BtnConcluirPrazo->setText(deadline && deadline->done() ? QStringLiteral("Reabrir")
                                                              : QStringLiteral("Concluir"));
    ui.BtnConcluirPrazo->setEnabled(deadline.has_value());
    ui.BtnExcluirPrazo->setEnabled(deadline.has_value());
    ui.GrupoPrazo->setTitle(deadline ? QStringLiteral("Prazo nº %1").arg(deadline->id)
                                     : QStringLiteral("Novo prazo"));
    recount();
}

void DeadlinesWindow::chooseRow(int row) {
    if (m_loading || row == m_row)
        return;
    if (!mayLeaveEditor()) {
        if (m_row >= 0)
            selectDeadline(m_deadlines[m_row].id);
        else {
            m_loading = true;
            ui.GridPrazos->clearSelection();
            ui.GridPrazos->setCurrentIndex({});
            m_loading = false;
        }
        return;
    }
    m_row = row;
    loadEditor(row >= 0 && row < m_deadlines.size() ? std::optional(m_deadlines[row]) : std::nullopt);
}

bool DeadlinesWindow::mayLeaveEditor() {
    if (!m_dirty)
        return true;
    const auto answer = Dialogs::ask(this,
                                     QStringLiteral("O prazo em edição não foi gravado. Descartar o que foi "
                                                    "digitado?"),
                                     QStringLiteral("Prazos"), Dialogs::Icon::Question,
                                     {Dialogs::Button::Yes, Dialogs::Button::No}, Dialogs::Button::No);
    if (answer != Dialogs::Button::Yes)
        return false;
    m_dirty = false;
    return true;
}

void DeadlinesWindow::edited() {
    if (!m_loading)
        m_dirty = true;
}

// A usual deadline chosen or typed whole brings its days and counting.
void DeadlinesWindow::usualChosen() {
    if (m_loading)
        return;
    const auto usual = UsualDeadlines::find(m_usual, ui.EditDescricao->text());
    if (!usual)
        return;
    ui.EditDias->setText(QString::number(usual->days));
    ui.ComboContagem->setCurrentIndex(ui.ComboContagem->findData(static_cast<int>(usual->counting)));
    m_dirty = true;
}

std::optional<Deadline> DeadlinesWindow::typedDeadline(QString& missing) const {
    Deadline deadline = m_editing.value_or(Deadline{});
    deadline.code = m_code;
    deadline.description = ui.EditDescricao->text().simplified();
    deadline.request.event = static_cast<Deadlines::Event>(ui.ComboEvento->currentData().toInt());
    deadline.request.counting = static_cast<Deadlines::Counting>(ui.ComboContagem->currentData().toInt());
    deadline.request.doubled = ui.CheckDobro->isChecked();
    deadline.request.suspensionLifted = ui.CheckSemSuspensao->isChecked();
    // A deadline kept with the office's warning keeps it while the days shown are those.
    if (deadline.warningDays || ui.SpinAviso->value() != Deadlines::kDefaultWarningDays || !m_editing)
        deadline.warningDays = ui.SpinAviso->value();
    deadline.court = ui.ComboTribunal->currentText();
    deadline.comarca = ui.ComboComarca->currentText().simplified();
    deadline.request.date = typedDate(ui.EditInicio);
    deadline.request.openedOn = {};
    bool daysRead = false;
    deadline.request.days = ui.EditDias->text().trimmed().toInt(&daysRead);
    if (impossibleDate(ui.EditInicio->text()))
        missing = QStringLiteral("a data %1 não existe.").arg(ui.EditInicio->text().trimmed());
    else if (!deadline.request.date.isValid())
        missing = QStringLiteral("informe a data (dd/mm/aaaa).");
    else if (deadline.request.event == Deadlines::Event::ElectronicDomicile &&
             impossibleDate(ui.EditAberta->text()))
        missing = QStringLiteral("a data %1 não existe.").arg(ui.EditAberta->text().trimmed());
    else if (deadline.request.event == Deadlines::Event::ElectronicDomicile &&
             !ui.EditAberta->text().trimmed().isEmpty() &&
             !(deadline.request.openedOn = typedDate(ui.EditAberta)).isValid())
        missing =
            QStringLiteral("informe o dia em que a intimação foi aberta (dd/mm/aaaa), ou deixe-o em branco.");
    else if (ui.EditDias->text().trimmed().isEmpty())
        missing = QStringLiteral("informe os dias do prazo.");
    else if (!daysRead || deadline.request.days < 1 || deadline.request.days > Deadlines::kMaxDays)
        missing = QStringLiteral("o prazo deve ter de 1 a %1 dias (\"%2\" não é um prazo).")
                      .arg(Deadlines::kMaxDays)
                      .arg(ui.EditDias->text().trimmed());
    else if (deadline.court.isEmpty())
        missing = QStringLiteral("escolha o tribunal.");
    if (!missing.isEmpty())
        return std::nullopt;
    return deadline;
}

void DeadlinesWindow::recount() {
    if (m_loading || !m_data)
        return;
    QString missing;
    const std::optional<Deadline> deadline = typedDeadline(missing);
    m_counted.reset();
    ui.LabelAviso->clear();
    if (!deadline) {
        ui.LabelVencimento->setText(QStringLiteral("Vencimento: ") + missing);
        showMemory(std::nullopt);
        return;
    }
    try {
        m_counted = store().count(*deadline, m_calendars);
    } catch (const AppError& error) {
        ui.LabelVencimento->setText(QStringLiteral("Vencimento: ") + error.message());
        showMemory(std::nullopt);
        return;
    }
    ui.LabelAviso->setText(QStringLiteral("com expediente: aparece como \"a vencer\" a partir de %1")
                               .arg(dateWithWeekday(m_counted->deadline.warning)));
    const QDate due = m_counted->deadline.due;
    QString text = QStringLiteral("Vencimento: ") + dateWithWeekday(due);
    if (m_editing && !m_dirty && m_editing->due != due)
        text += QStringLiteral(" — gravado como %1: o calendário mudou desde a contagem; grave o prazo para "
                               "guardar a nova.")
                    .arg(dateWithWeekday(m_editing->due));
    if (m_editing && m_editing->done())
        text += QStringLiteral(" — concluído em %1").arg(shortDate(m_editing->doneOn));
    const CourtCalendar calendar =
        m_calendars.calendar(m_counted->deadline.court, m_counted->deadline.comarca);
    for (const QString& note :
         {Deadlines::missingActNote(calendar, m_counted->result), Deadlines::unknownPlaceNote(calendar)})
        if (!note.isEmpty())
            text += QStringLiteral(" — ") + note;
    ui.LabelVencimento->setText(text);
    showMemory(m_counted);
}

void DeadlinesWindow::showMemory(const std::optional<DeadlineStore::Counted>& counted) {
    m_memory.removeRows(0, m_memory.rowCount());
    if (!counted) {
        ui.LabelResumo->clear();
        ui.LabelCalendario->clear();
        return;
    }
    for (const Deadlines::MemoryRow& row : counted->result.memory) {
        QList<QStandardItem*> items;
        for (const QString& text : MemoryPages::cells(row)) {
            auto* item = new QStandardItem(text);
            item->setToolTip(text);
            using Step = Deadlines::MemoryRow::Step;
            if (row.step == Step::Skipped || row.step == Step::Waiting)
                item->setForeground(Qt::gray);
            if (row.step == Step::Due || row.step == Step::Notice) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            items << item;
        }
        m_memory.appendRow(items);
    }
    ui.GridMemoria->resizeColumnsToContents();
    // The memory opens at its top, with the count's first day in sight.
    ui.GridMemoria->doItemsLayout();
    ui.GridMemoria->scrollToTop();
    const auto first = std::find_if(counted->result.memory.begin(), counted->result.memory.end(),
                                    [](const Deadlines::MemoryRow& row) { return row.number == 1; });
    if (first != counted->result.memory.end())
        ui.GridMemoria->scrollTo(m_memory.index(static_cast<int>(first - counted->result.memory.begin()), 0));
    ui.LabelResumo->setText(counted->result.summary);
    showCalendarNote(counted->deadline, counted->result);
}

// Which acts the count went by, and whether a year had none, so that only the law's days
// counted.
void DeadlinesWindow::showCalendarNote(const Deadline& deadline, const Deadlines::Result& result) {
    const CourtCalendar calendar = m_calendars.calendar(deadline.court, deadline.comarca);
    QStringList notes;
    const int first = result.memory.isEmpty() ? result.due.year() : result.memory.front().date.year();
    for (int year = first; year <= result.due.year(); ++year) {
        const CourtAct* act = calendar.act(year);
        if (!act) {
            notes << Deadlines::withoutActText(year) + u'.';
            continue;
        }
        const bool imported = m_calendars.importedAct(calendar.court(), year).has_value();
        notes << QStringLiteral("Calendário de %1 do %2: %3 (%4).")
                     .arg(year)
                     .arg(calendar.court(), act->acts.join(QStringLiteral("; ")),
                          imported ? QStringLiteral("importado pelo escritório")
                                   : QStringLiteral("do programa"));
    }
    const LocalHolidays::Place& place = calendar.place();
    if (!place.state.isEmpty())
        notes << QStringLiteral("Dias por lei de %1%2.")
                     .arg(place.state,
                          place.capital.isEmpty() ? QString() : QStringLiteral(" e de ") + place.capital);
    ui.LabelCalendario->setText(notes.join(u' '));
}

const Deadline* DeadlinesWindow::chosenDeadline() const {
    return m_row >= 0 && m_row < m_deadlines.size() ? &m_deadlines[m_row] : nullptr;
}

// Runs a write of the store, then shows the base as it is now: the list read again, and the
// deadline whose id `work` gives chosen (none for 0). A deadline another station changed
// meanwhile is said and shown as it is (`current`); any other failure is said, and nothing
// moves.
void DeadlinesWindow::write(const std::function<qint64()>& work, qint64 current) {
    QString failure;
    qint64 select = current;
    try {
        select = work();
    } catch (const DeadlineChangedElsewhere& error) {
        failure = error.message();
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    m_dirty = false;
    if (!failure.isEmpty())
        Dialogs::error(this, failure);
    emit deadlinesChanged(m_code);
    // The base kept the write: a list that cannot be read again now does not undo it.
    try {
        m_calendars = CourtCalendars::read(m_data->ADOConnection1->database());
        fillList();
    } catch (const AppError& error) {
        Dialogs::error(this,
                       QStringLiteral("A gravação foi concluída, mas a lista de prazos não pôde ser lida "
                                      "de novo agora; ela é lida de novo quando a base puder ser "
                                      "lida.\n\n") +
                           error.message());
        return;
    }
    const auto found = std::find_if(m_deadlines.begin(), m_deadlines.end(),
                                    [select](const Deadline& deadline) { return deadline.id == select; });
    if (found == m_deadlines.end()) {
        loadEditor(std::nullopt);
        return;
    }
    selectDeadline(select);
    loadEditor(*found);
}

void DeadlinesWindow::showDraft(const Deadline& draft, DraftOrigin origin) {
    showFor(draft.code);
    if (m_code != draft.code || !isVisible() || !mayLeaveEditor())
        return;
    newDeadline();
    m_loading = true;
    ui.EditDescricao->setText(draft.description);
    ui.ComboEvento->setCurrentIndex(ui.ComboEvento->findData(static_cast<int>(draft.request.event)));
    ui.EditInicio->setText(shortDate(draft.request.date));
    ui.EditDias->setText(QString::number(draft.request.days));
    ui.ComboContagem->setCurrentIndex(ui.ComboContagem->findData(static_cast<int>(draft.request.counting)));
    if (const int court = ui.ComboTribunal->findText(draft.court); court >= 0)
        ui.ComboTribunal->setCurrentIndex(court);
    showEventFields(draft.request.event);
    m_loading = false;
    m_dirty = true; // typed for the user, not kept
    m_draftOrigin = origin;
    recount();
}

void DeadlinesWindow::newDeadline() {
    m_loading = true;
    ui.GridPrazos->clearSelection();
    ui.GridPrazos->setCurrentIndex({});
    m_loading = false;
    m_row = -1;
    loadEditor(std::nullopt);
}

void DeadlinesWindow::BtnNovoPrazoClick() {
    if (!mayLeaveEditor())
        return;
    newDeadline();
    ui.EditDescricao->setFocus(Qt::OtherFocusReason);
}

void DeadlinesWindow::BtnGravarPrazoClick() {
    QString missing;
    const std::optional<Deadline> typed = typedDeadline(missing);
    if (!typed) {
        Dialogs::message(this, QStringLiteral("O prazo não foi gravado: ") + missing);
        return;
    }
    DeadlineStore deadlines = store();
    const std::optional<Deadline> editing = m_editing;
    const DraftOrigin origin = m_draftOrigin;
    qint64 added = 0;
    write(
        [&] {
            if (editing)
                return deadlines.change(*editing, *typed, m_calendars).id;
            added = deadlines.add(*typed, m_calendars).id;
            return added;
        },
        editing ? editing->id : 0);
    if (added != 0 && origin.kind != DraftOrigin::Kind::None)
        emit draftKept(origin, added);
}

void DeadlinesWindow::BtnConcluirPrazoClick() {
    const Deadline* chosen = chosenDeadline();
    if (!chosen) {
        Dialogs::message(this, QStringLiteral("Escolha na lista o prazo a concluir."));
        return;
    }
    if (!mayLeaveEditor())
        return;
    const Deadline deadline = *chosen;
    if (deadline.done()) {
        const auto answer = Dialogs::ask(this,
                                         QStringLiteral("O prazo «%1» foi concluído em %2. Reabri-lo?")
                                             .arg(deadline.description, shortDate(deadline.doneOn)),
                                         QStringLiteral("Prazos"), Dialogs::Icon::Question,
                                         {Dialogs::Button::Yes, Dialogs::Button::No}, Dialogs::Button::No);
        if (answer != Dialogs::Button::Yes)
            return;
    }
    write(
        [&] {
            if (deadline.done())
                store().reopen(deadline);
            else
                store().markDone(deadline, m_clock.today());
            return deadline.id;
        },
        deadline.id);
}

void DeadlinesWindow::BtnExcluirPrazoClick() {
    const Deadline* chosen = chosenDeadline();
    if (!chosen) {
        Dialogs::message(this, QStringLiteral("Escolha na lista o prazo a excluir."));
        return;
    }
    const Deadline deadline = *chosen;
    const auto answer = Dialogs::ask(this,
                                     QStringLiteral("Excluir o prazo «%1», vencimento em %2?")
                                         .arg(deadline.description, dateWithWeekday(deadline.due)),
                                     QStringLiteral("Confirme Operação"), Dialogs::Icon::Question,
                                     {Dialogs::Button::Yes, Dialogs::Button::No}, Dialogs::Button::No);
    if (answer != Dialogs::Button::Yes)
        return;
    write(
        [&] {
            store().remove(deadline);
            return qint64(0);
        },
        deadline.id);
}

ListingHeading DeadlinesWindow::heading() const {
    const Deadline& deadline = m_counted->deadline;
    ListingHeading heading;
    heading.title =
        QStringLiteral("Memória de cálculo do prazo: %1")
            .arg(deadline.description.isEmpty() ? QStringLiteral("(sem descrição)") : deadline.description);
    heading.office = m_officeName ? m_officeName().simplified() : QString();
    QString record = QStringLiteral("Registro %1 — %2").arg(m_code).arg(m_name);
    if (!m_caseNumber.isEmpty())
        record += QStringLiteral(" — Processo %1").arg(m_caseNumber);
    // Each sheet names the record, so a loose page is still known for whose it is.
    heading.subject = record;
    QStringList lines{record};
    lines << QStringLiteral("Tribunal: %1%2")
                 .arg(deadline.court, deadline.comarca.isEmpty()
                                          ? QString()
                                          : QStringLiteral(" — comarca de ") + deadline.comarca);
    lines << m_counted->result.summary;
    if (!ui.LabelCalendario->text().isEmpty())
        lines << ui.LabelCalendario->text();
    heading.header = lines.join(u'\n');
    heading.printed = m_clock.now();
    return heading;
}

void DeadlinesWindow::BtnImprimirMemoriaClick() {
    if (!m_counted) {
        Dialogs::message(this,
                         QStringLiteral("Não há memória de cálculo a imprimir: complete o prazo (data, dias "
                                        "e tribunal)."));
        return;
    }
    // "Memória de cálculo - Contestação - Maria Souza.pdf": the deadline and the client.
    const QString name = DeadlinePrinting::fileNameOf(
        QStringLiteral("Memória de cálculo - %1 - %2").arg(m_counted->deadline.description.left(40), m_name));
    DeadlinePrinting::print(this, name + QStringLiteral(".pdf"),
                            [this] { return MemoryPages::document(heading(), m_counted->result.memory); });
}
