#include "courtcalendarwindow.h"

#include "common/apperror.h"
#include "common/combochoice.h"
#include "common/dialogs.h"
#include "courts/courtactfile.h"
#include "courts/courtlist.h"
#include "courts/courtorganisation.h"
#include "courts/deadlines.h"
#include "courts/holidays.h"
#include "courts/localholidays.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "deadlinestore.h"
#include "register/dateedits.h"

#include <QHeaderView>

namespace {

constexpr int kOfficeDayRole = Qt::UserRole + 1;

QString shortDate(QDate date) {
    return date.toString(u"dd/MM/yyyy");
}

// One entry of the grid: a day, the kind, why, its comarca and where it comes from.
struct Entry {
    CourtDay day;
    QString origin;
    qint64 officeId = 0;
};

} // namespace

CourtCalendarWindow::CourtCalendarWindow(const Clock& clock, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_clock(clock) {
    m_days.setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Tipo"),
                                      QStringLiteral("Motivo"), QStringLiteral("Comarca"),
                                      QStringLiteral("Origem")});
    ui.GridDias->setModel(&m_days);
    ui.GridDias->verticalHeader()->hide();
    ui.GridDias->verticalHeader()->setDefaultSectionSize(ui.GridDias->fontMetrics().height() + 6);
    ui.GridDias->horizontalHeader()->setStretchLastSection(true);
    for (const CourtList::Court& court : CourtList::all())
        ui.ComboTribunalCal->addItem(court.acronym);
    ui.ComboTribunalCal->setCurrentIndex(ui.ComboTribunalCal->findText(QStringLiteral("TJSP")));
    for (const auto kind : {CourtDay::Kind::NoService, CourtDay::Kind::LateStart, CourtDay::Kind::EarlyEnd})
        ui.ComboTipoDia->addItem(CourtDay::kindText(kind), static_cast<int>(kind));
    ui.SpinAno->setValue(m_clock.today().year());
    ui.EditMotivo->setMaxLength(CourtActFile::kMaxFieldLength);
    ui.ComboComarcaDia->lineEdit()->setMaxLength(100);
    ui.ComboComarcaDia->setInsertPolicy(QComboBox::NoInsert);
    ui.ComboComarcaDia->lineEdit()->setPlaceholderText(QStringLiteral("todo o tribunal"));
    for (QLabel* label : findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    m_dates = new DateEdits(this);
    m_dates->add(ui.EditDia, {u'/', false, 10, false});
    connect(m_dates, &DateEdits::errorOccurred, this,
            [this](const QString& message) { Dialogs::error(this, message); });

    connect(ui.ComboTribunalCal, &QComboBox::currentIndexChanged, this, [this] {
        fillDays();
        fillComarcas();
    });
    connect(ui.SpinAno, &QSpinBox::valueChanged, this, &CourtCalendarWindow::fillDays);
    connect(ui.BtnIncluirDia, &QPushButton::clicked, this, &CourtCalendarWindow::BtnIncluirDiaClick);
    connect(ui.BtnExcluirDia, &QPushButton::clicked, this, &CourtCalendarWindow::BtnExcluirDiaClick);
    connect(ui.BtnImportarAto, &QPushButton::clicked, this, &CourtCalendarWindow::BtnImportarAtoClick);
    connect(ui.BtnRemoverAto, &QPushButton::clicked, this, &CourtCalendarWindow::BtnRemoverAtoClick);
    connect(ui.BtnFechar, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(ui.BtnFechar);
    centreOnScreen();
}

QString CourtCalendarWindow::court() const {
    return ui.ComboTribunalCal->currentText();
}

void CourtCalendarWindow::open() {
    try {
        readCalendars();
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    ui.LabelSituacao->clear();
    fillDays();
    fillComarcas();
    show();
    raise();
    activateWindow();
}

void CourtCalendarWindow::readCalendars() {
    m_calendars = CourtCalendars::read(m_data->ADOConnection1->database());
}

// Every day of the court's year without full service: the law's, the act's and the
// office's, of the whole court and of each comarca.
void CourtCalendarWindow::fillDays() {
    m_days.removeRows(0, m_days.rowCount());
    const auto known = CourtList::find(court());
    if (!known)
        return;
    const int year = ui.SpinAno->value();
    QList<Entry> entries;
    for (const CourtDay& day : CourtHolidays::computedDays(year, known->ofTheUnion()))
        entries.append({day, day.source});
    const CourtAct* act = m_calendars.acts().find(known->acronym, year);
    // The court's own days and those kept by practice stand in for its act.
    QList<CourtDay> byLaw = LocalHolidays::listedDays(*known, year);
    if (!act)
        byLaw += CourtOrganisation::days(known->acronym, known->ofTheUnion(), year);
    for (const CourtDay& day : byLaw)
        if (!act || day.origin != CourtDay::Origin::Practice)
            entries.append({day, day.source});
    const auto imported = m_calendars.importedAct(known->acronym, year);
    if (act)
        for (const CourtDay& day : act->days)
            entries.append({day, day.source + (imported ? QStringLiteral(" (importado)") : QString())});
    for (const OfficeDay& office : m_calendars.officeDays(known->acronym))
        if (office.day.date.year() == year)
            entries.append(
                {office.day, QStringLiteral("Escritório: ") + office.entered.described(), office.id});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.day.date < b.day.date; });
    // A day the law and the act both name is one line, with both sources; the office's days
    // stay lines of their own, to be removed.
    QList<Entry> lines;
    for (const Entry& entry : entries) {
        Entry* same = nullptr;
        for (Entry& line : lines)
            if (line.officeId == 0 && entry.officeId == 0 && line.day.date == entry.day.date &&
                line.day.kind == entry.day.kind &&
                foldedForComparison(line.day.comarca) == foldedForComparison(entry.day.comarca))
                same = &line;
        if (!same) {
            lines.append(entry);
            continue;
        }
        if (!same->day.reason.contains(entry.day.reason))
            same->day.reason += QStringLiteral(" / ") + entry.day.reason;
        same->origin += QStringLiteral("; ") + entry.origin;
    }
    for (const Entry& entry : lines) {
        QList<QStandardItem*> items;
        for (const QString& text : {dateWithWeekday(entry.day.date), CourtDay::kindText(entry.day.kind),
                                    entry.day.reason, entry.day.comarca, entry.origin}) {
            auto* item = new QStandardItem(text);
            item->setToolTip(text);
            items << item;
        }
        items.front()->setData(entry.officeId, kOfficeDayRole);
        m_days.appendRow(items);
    }
    ui.GridDias->resizeColumnsToContents();

    QString note;
    if (!act) {
        note = Deadlines::withoutActText(year) +
               QStringLiteral(". Inclua os dias do ato abaixo, ou importe o arquivo do ato.");
    } else if (imported) {
        note =
            QStringLiteral("Ato de %1: %2, importado pelo escritório do arquivo %3 (%4), no lugar do ato do "
                           "programa.")
                .arg(year)
                .arg(act->acts.join(QStringLiteral("; ")), imported->fileName, imported->entered.described());
    } else {
        note = QStringLiteral("Ato de %1: %2, enviado com o programa.")
                   .arg(year)
                   .arg(act->acts.join(QStringLiteral("; ")));
    }
    ui.LabelAto->setText(note);
    ui.BtnRemoverAto->setEnabled(imported.has_value());
}

void CourtCalendarWindow::fillComarcas() {
    replaceEntriesKeepingText(ui.ComboComarcaDia, QStringList{QString()} + m_calendars.comarcas(court()));
}

void CourtCalendarWindow::showChosen(const QString& chosenCourt, int year) {
    const QSignalBlocker blockCourt(ui.ComboTribunalCal);
    const QSignalBlocker blockYear(ui.SpinAno);
    ui.ComboTribunalCal->setCurrentIndex(ui.ComboTribunalCal->findText(chosenCourt));
    ui.SpinAno->setValue(year);
    fillDays();
    fillComarcas();
}

void CourtCalendarWindow::recountAfter(const QString& changedCourt, const QString& comarca,
                                       const QList<QDate>& days, const QString& reason) {
    emit calendarChanged();
    DeadlineStore store(m_data->ADOConnection1->database(), m_clock);
    DeadlineRecount::Recount recount;
    try {
        recount = DeadlineRecount::plan(store, m_calendars, changedCourt, comarca, days, reason);
        // A warning date is the program's own: it follows the calendar without asking.
        DeadlineRecount::apply(store, recount.warningMoved, reason);
    } catch (const AppError& error) {
        Dialogs::error(this,
                       QStringLiteral("O calendário foi alterado, mas os prazos em aberto não puderam ser "
                                      "contados de novo: ") +
                           error.message());
        return;
    }
    ui.LabelSituacao->setText(
        QStringLiteral("%1. Prazos em aberto que passam por esse dia: %L2; vencimentos que mudam: %L3.")
            .arg(reason.left(1).toUpper() + reason.mid(1))
            .arg(recount.checked)
            .arg(recount.moved.size()));
    if (!recount.failures.isEmpty())
        Dialogs::message(this, QStringLiteral("Estes prazos não puderam ser contados de novo:\n\n") +
                                   recount.failures.join(u'\n'));
    if (!recount.moved.isEmpty())
        emit recountProposed(recount);
}

void CourtCalendarWindow::BtnIncluirDiaClick() {
    CourtDay day;
    day.date = QDate::fromString(ui.EditDia->text().trimmed(), u"dd/MM/yyyy");
    day.kind = static_cast<CourtDay::Kind>(ui.ComboTipoDia->currentData().toInt());
    day.reason = ui.EditMotivo->text();
    day.comarca = ui.ComboComarcaDia->currentText();
    if (!day.date.isValid()) {
        Dialogs::message(this, QStringLiteral("Informe o dia (dd/mm/aaaa)."));
        return;
    }
    OfficeDay added;
    try {
        added = CourtCalendars::addOfficeDay(m_data->ADOConnection1->database(), m_clock, court(), day);
        readCalendars();
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    ui.EditDia->clear();
    ui.EditMotivo->clear();
    showChosen(added.court, added.day.date.year());
    const QString where = added.day.comarca.isEmpty()
                              ? added.court
                              : QStringLiteral("%1, comarca de %2").arg(added.court, added.day.comarca);
    recountAfter(
        added.court, added.day.comarca, {added.day.date},
        QStringLiteral("dia %1 (%2: %3) incluído no calendário do %4")
            .arg(shortDate(added.day.date), CourtDay::kindText(added.day.kind), added.day.reason, where));
}

void CourtCalendarWindow::BtnExcluirDiaClick() {
    const QModelIndex chosen = ui.GridDias->currentIndex();
    if (!chosen.isValid()) {
        Dialogs::message(this, QStringLiteral("Escolha na lista o dia a excluir."));
        return;
    }
    const qint64 id = m_days.item(chosen.row(), 0)->data(kOfficeDayRole).toLongLong();
    const QList<OfficeDay> days = m_calendars.officeDays(court());
    const auto found =
        std::find_if(days.begin(), days.end(), [id](const OfficeDay& day) { return day.id == id; });
    if (id <= 0 || found == days.end()) {
        Dialogs::message(
            this, QStringLiteral("Só os dias incluídos pelo escritório são excluídos aqui. Os dias da lei "
                                 "e os do ato do tribunal vêm do programa; para corrigir um ato, importe "
                                 "o arquivo do ato corrigido."));
        return;
    }
    const OfficeDay removed = *found;
    const QString where = removed.day.comarca.isEmpty()
                              ? removed.court
                              : QStringLiteral("%1, comarca de %2").arg(removed.court, removed.day.comarca);
    const auto answer = Dialogs::ask(this,
                                     QStringLiteral("Excluir o dia %1 (%2) do calendário do %3?")
                                         .arg(shortDate(removed.day.date), removed.day.reason, where),
                                     QStringLiteral("Confirme Operação"), Dialogs::Icon::Question,
                                     {Dialogs::Button::Yes, Dialogs::Button::No}, Dialogs::Button::No);
    if (answer != Dialogs::Button::Yes)
        return;
    try {
        CourtCalendars::removeOfficeDay(m_data->ADOConnection1->database(), removed.id);
        readCalendars();
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    fillDays();
    fillComarcas();
    recountAfter(removed.court, removed.day.comarca, {removed.day.date},
                 QStringLiteral("dia %1 (%2) excluído do calendário do %3")
                     .arg(shortDate(removed.day.date), removed.day.reason, where));
}

void CourtCalendarWindow::BtnImportarAtoClick() {
    const QString path =
        Dialogs::openFileName(this, QStringLiteral("Importar ato do tribunal"),
                              QStringLiteral("Calendários forenses (*.txt);;Todos os arquivos (*)"));
    if (path.isEmpty())
        return;
    CourtAct act;
    try {
        act = CourtActFile::read(path);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    const CourtAct* current = m_calendars.acts().find(act.court, act.year);
    const std::optional<CourtAct> before = current ? std::optional(*current) : std::nullopt;
    const auto answer = Dialogs::ask(
        this,
        QStringLiteral(
            "O arquivo %1 traz o ato de %2 do %3 (%4), com %L5 dia(s). Ele passa a valer no lugar %6. "
            "Importar?")
            .arg(act.name)
            .arg(act.year)
            .arg(act.court, act.acts.join(QStringLiteral("; ")))
            .arg(act.days.size())
            .arg(before ? QStringLiteral("do ato que o programa usa hoje (%1)")
                              .arg(before->acts.join(QStringLiteral("; ")))
                        : QStringLiteral("dos dias calculados pela lei")),
        QStringLiteral("Importar ato"), Dialogs::Icon::Question, {Dialogs::Button::Yes, Dialogs::Button::No},
        Dialogs::Button::No);
    if (answer != Dialogs::Button::Yes)
        return;
    try {
        CourtCalendars::importAct(m_data->ADOConnection1->database(), m_clock, act);
        readCalendars();
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    showChosen(act.court, act.year);
    recountAfter(act.court, {}, DeadlineRecount::changedDays(before ? &*before : nullptr, &act),
                 QStringLiteral("ato de %1 do %2 importado (%3)")
                     .arg(act.year)
                     .arg(act.court, act.acts.join(QStringLiteral("; "))));
}

void CourtCalendarWindow::BtnRemoverAtoClick() {
    const QString chosenCourt = court();
    const int year = ui.SpinAno->value();
    const auto imported = m_calendars.importedAct(chosenCourt, year);
    if (!imported)
        return;
    const CourtAct* shipped = CourtActs::shipped().find(chosenCourt, year);
    const auto answer = Dialogs::ask(
        this,
        QStringLiteral("O ato de %1 do %2 importado pelo escritório deixa de valer, e volta %3. Continuar?")
            .arg(year)
            .arg(chosenCourt,
                 shipped
                     ? QStringLiteral("o ato do programa (%1)").arg(shipped->acts.join(QStringLiteral("; ")))
                     : QStringLiteral("o calendário calculado pela lei")),
        QStringLiteral("Confirme Operação"), Dialogs::Icon::Question,
        {Dialogs::Button::Yes, Dialogs::Button::No}, Dialogs::Button::No);
    if (answer != Dialogs::Button::Yes)
        return;
    const CourtAct before = *m_calendars.acts().find(chosenCourt, year);
    try {
        CourtCalendars::removeImportedAct(m_data->ADOConnection1->database(), chosenCourt, year);
        readCalendars();
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    fillDays();
    recountAfter(
        chosenCourt, {}, DeadlineRecount::changedDays(&before, shipped),
        QStringLiteral("ato de %1 do %2 importado pelo escritório retirado").arg(year).arg(chosenCourt));
}
