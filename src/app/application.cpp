#include "application.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "common/instancelock.h"
#include "common/progress.h"
#include "mainwindow.h"
#include "smallwindows.h"

#include "backup/backupwindow.h"
#include "calculations/calculationwindow.h"
#include "calculations/indexservice.h"
#include "calendar/calendarpublisher.h"
#include "calendar/calendarwindow.h"
#include "data/changewatcher.h"
#include "data/columns.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/recordspart.h"
#include "data/sharedtable.h"
#include "deadlines/courtcalendarwindow.h"
#include "deadlines/deadlineswindow.h"
#include "deadlines/deadlinetables.h"
#include "deadlines/entrysheetwindow.h"
#include "deadlines/recountwindow.h"
#include "deadlines/weekwindow.h"
#include "documents/documentswindow.h"
#include "history/historywindow.h"
#include "movements/movementsservice.h"
#include "movements/movementswindow.h"
#include "movements/movementtables.h"
#include "movements/newmovementswindow.h"
#include "network/networkwindow.h"
#include "network/sendwindow.h"
#include "prefs/prefswindows.h"
#include "publications/gazetteservice.h"
#include "publications/lawyerswindow.h"
#include "publications/publicationswindow.h"
#include "register/registerwindow.h"
#include "reports/reportwindows.h"
#include "search/wordsearchbar.h"
#include "titles/titleeditor.h"
#include "transfer/transferwindow.h"

#include <QApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

template <typename T, typename... Args> T* Application::create(Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T* created = object.get();
    m_creationOrder << created->objectName();
    m_objects.push_back(std::move(object));
    return created;
}

Application::Application(const QString& programFolder) {
    m_principal = create<MainWindow>(*this, m_folders, programFolder);
    m_principal->showMaximized();
    m_clock = programClock(m_principal);
    QWidget* owner = m_principal;
    const auto titles = [this](const QString& labelId) { return titleOf(labelId); };
    m_ver = create<SplashWindow>(owner);
    m_form3 = create<NetworkWindow>(m_folders, owner);
    m_acentos = create<AccentsDialog>(m_folders, owner);
    m_splash = create<AboutWindow>(owner);
    m_cadastro = create<RegisterWindow>(m_folders, owner);
    m_campos = create<FieldChooser>(titles, owner);
    m_impressao = create<ReportWindow>(m_folders, titles, m_clock, owner);
    m_form4 = create<ListEditor>(m_folders, owner);
    m_config = create<OptionsWindow>(m_folders, owner);
    m_drive = create<DriveDialog>(m_folders, owner);
    m_dataModule = create<DataModule>();
    m_gazette = std::make_unique<GazetteService>(m_folders, m_clock, m_dataModule->ADOConnection1);
    m_movements = std::make_unique<MovementsService>(m_folders, m_clock, m_dataModule->ADOConnection1);
    m_publisher = std::make_unique<CalendarPublisher>(m_dataModule->ADOConnection1);
    m_indices = std::make_unique<IndexService>(m_folders, m_clock);
    m_cab = create<StyleSheetHolder>(owner);
    m_trans = create<TransferWindow>(m_folders, owner);
    m_espere = create<WaitBox>(owner);
    m_mudacampos = create<TitleEditor>(m_folders, owner);
    m_backup = create<BackupWindow>(m_folders, m_dataModule, owner);
    m_historico = create<HistoryWindow>(titles, owner);
    m_enviar = create<SendWindow>(m_folders, owner);
    m_agenda = create<CalendarWindow>(m_folders, titles, owner);
    m_prazos = create<DeadlinesWindow>(m_folders, m_clock, owner);
    m_calendarioForense = create<CourtCalendarWindow>(m_clock, owner);
    m_recontados = create<RecountWindow>(m_clock, titles, owner);
    m_prazosSemana = create<WeekWindow>(m_folders, m_clock, titles, owner);
    m_prazosLancados = create<EntrySheetWindow>(m_clock, titles, owner);
    m_escritorio = create<OfficeDialog>(m_folders, owner);
    m_documentos = create<DocumentsWindow>(m_folders, titles, m_clock, owner);
    m_advogados = create<LawyersWindow>(owner);
    m_publicacoes = create<PublicationsWindow>(m_clock, m_gazette.get(), owner);
    m_andamentos = create<MovementsWindow>(m_folders, m_clock, owner);
    m_andamentosNovos = create<NewMovementsWindow>(m_clock, m_movements.get(), owner);
    m_calculos = create<CalculationWindow>(m_clock, m_indices.get(), owner);

    // Windows made before the data module are bound to it now that it exists.
    m_form3->attachData(m_dataModule);
    m_cadastro->attachData(m_dataModule);
    m_impressao->attachData(m_dataModule);
    m_trans->attachData(m_dataModule);
    m_historico->attachData(m_dataModule);
    m_enviar->attachData(m_dataModule);
    m_agenda->attachData(m_dataModule, m_publisher.get());
    m_prazos->attachData(m_dataModule);
    m_calendarioForense->attachData(m_dataModule);
    m_recontados->attachData(m_dataModule);
    m_prazosSemana->attachData(m_dataModule);
    m_prazosLancados->attachData(m_dataModule);
    m_documentos->attachData(m_dataModule);
    // "Pesquisar em tudo", above the register's pages.
    m_pesquisa = new WordSearchBar(titles, m_cadastro);
    m_pesquisa->attachData(m_dataModule);
    m_cadastro->hostAbovePages(m_pesquisa);
    m_advogados->attachData(m_dataModule);
    m_publicacoes->attachData(m_dataModule);
    m_andamentos->attachData(m_dataModule);
    m_andamentosNovos->attachData(m_dataModule);
    m_calculos->attachData(m_dataModule);
    Progress::install(m_espere);
    m_changes = std::make_unique<ChangeWatcher>(m_dataModule->ADOConnection1);
    connectWindows();
}

void Application::startBackgroundWork() {
    try {
        m_gazette->startUp();
    } catch (const AppError& error) {
        Dialogs::error(m_principal, error.message());
    }
    try {
        m_movements->startUp();
    } catch (const AppError& error) {
        Dialogs::error(m_principal, error.message());
    }
}

void Application::connectWindows() {
    QObject::connect(m_ver, &SplashWindow::gone, m_principal,
                     [this] { m_principal->enableToolbarAndMenu(true); });
    // "Histórico", and a record it brought back shown in the register.
    QObject::connect(m_cadastro, &RegisterWindow::historyRequested, m_historico, &HistoryWindow::showFor);
    QObject::connect(m_historico, &HistoryWindow::restored, m_dataModule->ADOTable1, [this](qint64 code) {
        SharedTable* table = m_dataModule->ADOTable1;
        try {
            table->reread();
            table->locate(Columns::kCodigo, QString::number(code));
        } catch (const AppError& error) {
            Dialogs::error(m_historico, error.message());
        }
    });
    // The lawyers' calendar: the hearings of the visible set to a file, and each record saved or
    // deleted here sent to the published calendar.
    QObject::connect(m_cadastro, &RegisterWindow::agendaExportRequested, m_agenda,
                     &CalendarWindow::exportAgenda);
    // A record opened among the results of a word search shows on the register's "Autor" page.
    QObject::connect(m_pesquisa, &WordSearchBar::recordOpened, m_cadastro,
                     [this] { m_cadastro->showPage(1); });
    QObject::connect(m_dataModule->ADOTable1, &SharedTable::recordStored, m_publisher.get(),
                     &CalendarPublisher::recordStored);
    QObject::connect(m_dataModule->ADOTable1, &SharedTable::recordRemoved, m_publisher.get(),
                     &CalendarPublisher::recordRemoved);
    // Its deadlines' events too: a record's deadlines changed, recounted, or gone with it.
    QObject::connect(m_dataModule->ADOTable1, &SharedTable::recordRemoved, m_publisher.get(),
                     &CalendarPublisher::deadlinesChanged);
    QObject::connect(m_prazos, &DeadlinesWindow::deadlinesChanged, m_publisher.get(),
                     &CalendarPublisher::deadlinesChanged);
    QObject::connect(m_recontados, &RecountWindow::recountKept, m_publisher.get(),
                     [this](const QList<qint64>& codes) {
                         for (const qint64 code : codes)
                             m_publisher.get()->deadlinesChanged(code);
                     });
    // The deadlines: a record's from the register, counted again when a court's calendar
    // changes, the new due dates kept once confirmed.
    QObject::connect(m_cadastro, &RegisterWindow::deadlinesRequested, m_prazos, &DeadlinesWindow::showFor);
    QObject::connect(m_calendarioForense, &CourtCalendarWindow::recountProposed, m_recontados,
                     &RecountWindow::showRecount);
    QObject::connect(m_calendarioForense, &CourtCalendarWindow::calendarChanged, m_prazos,
                     &DeadlinesWindow::refresh);
    QObject::connect(m_recontados, &RecountWindow::recountKept, m_prazos, &DeadlinesWindow::refresh);
    // The office's publications: the lawyers they are fetched for, records made from them or given
    // their hearing read again by the register and sent to the calendar, a matched one shown.
    QObject::connect(m_advogados, &LawyersWindow::lawyersChanged, m_publicacoes,
                     &PublicationsWindow::lawyersChanged);
    QObject::connect(m_publicacoes, &PublicationsWindow::recordAdded, m_dataModule->ADOTable1,
                     &SharedTable::refreshFromBase);
    QObject::connect(m_publicacoes, &PublicationsWindow::recordChanged, m_dataModule->ADOTable1,
                     &SharedTable::refreshFromBase);
    QObject::connect(m_publicacoes, &PublicationsWindow::recordChanged, m_publisher.get(),
                     &CalendarPublisher::recordStored);
    QObject::connect(m_publicacoes, &PublicationsWindow::recordRequested, m_principal,
                     [this](qint64 code) { showRecord(code); });
    // The station's own fetch speaks on the status line, never in a box over someone typing.
    QObject::connect(m_gazette.get(), &GazetteService::said, m_principal, &MainWindow::showStatus);
    // "Lançar prazo": the record's deadlines on a new one filled from the publication, which
    // keeps the deadline's number once the user keeps it.
    QObject::connect(
        m_publicacoes, &PublicationsWindow::deadlineRequested, m_prazos, [this](const DeadlineDraft& draft) {
            Deadline deadline;
            deadline.code = draft.recordCode;
            deadline.description = draft.description;
            deadline.request = draft.request;
            deadline.court = draft.court;
            m_prazos->showDraft(deadline,
                                {DeadlinesWindow::DraftOrigin::Kind::Publication, draft.publicationId});
        });
    QObject::connect(m_prazos, &DeadlinesWindow::draftKept, m_publicacoes,
                     [this](DeadlinesWindow::DraftOrigin origin, qint64 id) {
                         if (origin.kind == DeadlinesWindow::DraftOrigin::Kind::Publication)
                             m_publicacoes->deadlineSaved(origin.id, id);
                         else if (origin.kind == DeadlinesWindow::DraftOrigin::Kind::Movement)
                             movementDeadlineKept(origin.id, id);
                     });
    // The cases' movements: a record's from the register or from the list of what moved, a
    // record completed read again by the register, a deadline counted from a movement's date as
    // an intimation, for the user to confirm; the lists follow what other stations store.
    QObject::connect(m_cadastro, &RegisterWindow::movementsRequested, m_andamentos,
                     &MovementsWindow::showFor);
    QObject::connect(m_andamentosNovos, &NewMovementsWindow::movementsRequested, m_andamentos,
                     &MovementsWindow::showFor);
    QObject::connect(m_andamentos, &MovementsWindow::recordChanged, m_dataModule->ADOTable1,
                     &SharedTable::refreshFromBase);
    QObject::connect(m_andamentos, &MovementsWindow::movementsChanged, m_andamentosNovos,
                     &NewMovementsWindow::refresh);
    QObject::connect(m_movements.get(), &MovementsService::finished, m_andamentos, &MovementsWindow::refresh);
    QObject::connect(m_movements.get(), &MovementsService::said, m_principal, &MainWindow::showStatus);
    QObject::connect(
        m_andamentos, &MovementsWindow::deadlineRequested, m_prazos,
        [this](const MovementDeadlineDraft& draft) {
            Deadline deadline;
            deadline.code = draft.recordCode;
            deadline.description = draft.description;
            deadline.court = draft.court;
            deadline.request.event = Deadlines::Event::Notice;
            deadline.request.date = draft.date;
            deadline.request.days = kMovementDeadlineDays;
            deadline.request.counting = Deadlines::Counting::BusinessDays;
            m_prazos->showDraft(deadline, {DeadlinesWindow::DraftOrigin::Kind::Movement, draft.movementId});
        });
    // The office's lists of deadlines: the week's and the day's sheet of those entered, read
    // again at each change here or at another station, each opening the register on a record.
    const auto officeName = [this] { return m_escritorio->savedSettings().name; };
    m_prazosSemana->setOfficeName(officeName);
    m_prazosLancados->setOfficeName(officeName);
    m_recontados->setOfficeName(officeName);
    m_prazos->setOfficeName(officeName);
    m_calculos->setOfficeName(officeName);
    QObject::connect(m_prazosSemana, &WeekWindow::entrySheetRequested, m_prazosLancados,
                     &EntrySheetWindow::open);
    QObject::connect(m_prazosSemana, &WeekWindow::warningDaysChanged, m_prazos,
                     &DeadlinesWindow::setDefaultWarningDays);
    QObject::connect(m_prazosSemana, &WeekWindow::recordRequested, m_principal,
                     [this](qint64 code) { showRecord(m_prazosSemana, code); });
    QObject::connect(m_prazosSemana, &WeekWindow::deadlinesRequested, m_prazos, &DeadlinesWindow::showFor);
    QObject::connect(m_prazosLancados, &EntrySheetWindow::recordRequested, m_principal,
                     [this](qint64 code) { showRecord(m_prazosLancados, code); });
    QObject::connect(m_prazos, &DeadlinesWindow::deadlinesChanged, m_prazosSemana, &WeekWindow::refresh);
    QObject::connect(m_prazos, &DeadlinesWindow::deadlinesChanged, m_prazosLancados,
                     &EntrySheetWindow::refresh);
    QObject::connect(m_recontados, &RecountWindow::recountKept, m_prazosSemana, &WeekWindow::refresh);
    QObject::connect(m_recontados, &RecountWindow::recountKept, m_prazosLancados, &EntrySheetWindow::refresh);
    QObject::connect(m_calendarioForense, &CourtCalendarWindow::calendarChanged, m_prazosSemana,
                     &WeekWindow::calendarsChanged);
    // A record's name or lawyer changed, or the record deleted with its deadlines.
    QObject::connect(m_dataModule->ADOTable1, &SharedTable::recordStored, m_prazosSemana,
                     &WeekWindow::refresh);
    QObject::connect(m_dataModule->ADOTable1, &SharedTable::recordRemoved, m_prazosSemana,
                     &WeekWindow::refresh);
    // Other stations' changes show without "Atualizar", each part's in the windows that show it.
    QObject::connect(m_changes.get(), &ChangeWatcher::changedElsewhere, m_dataModule->ADOTable1,
                     [this](const QString& part) {
                         if (part == RecordsPart::kName) {
                             m_dataModule->ADOTable1->refreshFromBase();
                         } else if (part == DeadlineTables::part().name()) {
                             m_prazosSemana->refresh();
                             m_prazosLancados->refresh();
                             if (m_prazos->isVisible())
                                 m_prazos->refresh();
                         } else if (part == MovementTables::part().name()) {
                             m_andamentosNovos->refresh();
                             m_andamentos->refresh();
                         }
                     });

    // What the register is told: the accents setting and the agenda's order, as they change.
    m_cadastro->setAccentsAllowed(m_acentos->accentsAllowed());
    QObject::connect(m_acentos, &AccentsDialog::accentsAllowedChanged, m_cadastro,
                     &RegisterWindow::setAccentsAllowed);
    m_cadastro->setAgendaOrder(m_config->agendaOrder());
    QObject::connect(m_config, &OptionsWindow::agendaOrderChanged, m_cadastro,
                     &RegisterWindow::setAgendaOrder);

    // What windows ask of one another.
    const auto showWindow = [](QWidget* window) {
        window->show();
        window->raise();
    };
    QObject::connect(m_cadastro, &RegisterWindow::titleEditRequested, m_mudacampos, &TitleEditor::editTitle);
    QObject::connect(m_cadastro, &RegisterWindow::listEditorRequested, m_form4,
                     [=, this] { showWindow(m_form4); });
    QObject::connect(m_cadastro, &RegisterWindow::optionsRequested, m_config,
                     [=, this] { showWindow(m_config); });
    QObject::connect(m_cadastro, &RegisterWindow::fieldChooserRequested, m_campos,
                     [this] { m_campos->open(false); });
    QObject::connect(m_impressao, &ReportWindow::fieldChooserRequested, m_campos,
                     [this] { m_campos->open(true); });
    QObject::connect(m_cadastro, &RegisterWindow::listingRequested, m_impressao,
                     [this](const ListingRequest& request) { makeListing(request); });
    QObject::connect(m_campos, &FieldChooser::listingRequested, m_impressao,
                     [this](const ListingRequest& request) { makeListing(request); });
    QObject::connect(m_impressao, &ReportWindow::listingRepeatRequested, m_impressao,
                     [this] { repeatListing(); });
    QObject::connect(m_impressao, &ReportWindow::registerRequested, m_principal, &MainWindow::openRegister);
    // Every listing is made from the register, which hides for it: it comes back when the
    // listing is left.
    QObject::connect(m_impressao, &ReportWindow::left, m_cadastro, [this] {
        m_cadastro->show();
        m_cadastro->raise();
        m_cadastro->activateWindow();
    });
    QObject::connect(m_mudacampos, &TitleEditor::titleSaved, m_cadastro,
                     [this](const QString& id, const QString& title) {
                         m_cadastro->applyTitle(id, title);
                         m_cadastro->preenchecombo_frm_cadastro();
                     });
    QObject::connect(m_form4, &ListEditor::listSaved, m_cadastro, &RegisterWindow::setClientList);
    QObject::connect(m_trans, &TransferWindow::registerRefreshRequested, m_cadastro,
                     &RegisterWindow::Button8Click);

    // "Documentos", from the register and from the report window, filled with the office's
    // city from its preferences and its templates from the folder they name.
    QObject::connect(m_cadastro, &RegisterWindow::documentsRequested, m_documentos, &DocumentsWindow::open);
    QObject::connect(m_impressao, &ReportWindow::documentsRequested, m_documentos, &DocumentsWindow::open);
    QObject::connect(m_escritorio, &OfficeDialog::settingsChanged, m_documentos,
                     [this](const OfficeSettings& office) {
                         m_documentos->setOfficeCity(office.city);
                         m_documentos->setTemplatesFolder(office.templatesFolder);
                     });
}

Clock Application::programClock(QWidget* parent) {
    try {
        return Clock::fromEnvironment();
    } catch (const AppError& error) {
        Dialogs::error(parent, error.message() + QStringLiteral("\n\nO programa usa a data do sistema."));
        return {};
    }
}

// A record the register's filter or search leaves out is shown once the user agrees to clear
// them.
void Application::showRecord(QWidget* asking, qint64 code) {
    SharedTable* table = m_dataModule->ADOTable1;
    try {
        table->checkBrowseMode();
        if (!table->locate(Columns::kCodigo, QString::number(code))) {
            const QList<Condition> conditions = table->conditions();
            if (conditions.isEmpty()) {
                Dialogs::message(asking, QStringLiteral("O registro %1 não está mais na base.").arg(code));
                return;
            }
            QStringList phrases;
            for (const Condition& condition : conditions)
                phrases << condition.phrase(
                    [this](const QString& column) { return m_cadastro->fieldTitle(column); });
            if (Dialogs::ask(asking,
                             QStringLiteral("O registro %1 não está entre os mostrados no cadastro, que está "
                                            "filtrado (%2). Retirar o filtro e a consulta para mostrá-lo?")
                                 .arg(code)
                                 .arg(phrases.join(QStringLiteral("; "))),
                             QStringLiteral("Cadastro filtrado"), Dialogs::Icon::Question,
                             {Dialogs::Button::Yes, Dialogs::Button::No},
                             Dialogs::Button::Yes) != Dialogs::Button::Yes)
                return;
            m_cadastro->Button4Click();
            if (!table->locate(Columns::kCodigo, QString::number(code))) {
                Dialogs::message(asking, QStringLiteral("O registro %1 não está mais na base.").arg(code));
                return;
            }
        }
    } catch (const AppError& error) {
        Dialogs::error(asking, error.message());
        return;
    }
    m_principal->openRegister(0);
}

QString Application::titleOf(const QString& labelId) const {
    return m_cadastro->caption(labelId);
}

void Application::makeListing(const ListingRequest& request) {
    m_cadastro->refx = request.source;
    if (request.orderColumn && request.ascending)
        m_cadastro->orderAscending(*request.orderColumn);
    else if (request.orderColumn)
        m_cadastro->IndexaColuna(*request.orderColumn);
    if (request.columns)
        m_impressao->setColumnSet(*request.columns);
    ListingInputs heading;
    heading.header = m_campos->headerText();
    m_campos->addAnnotationChoices(heading);
    heading.headerFont = m_config->headerFont();
    heading.headerFontSize = m_config->headerFontSize();
    heading.markInvalidNumbers = m_config->markInvalidNumbers();
    if (!m_repeatingListing)
        m_listingTitle = request.title;
    heading.heading = headingFor(m_listingTitle);
    heading.heading.header = heading.header;
    m_impressao->showListing(heading);
}

ListingHeading Application::headingFor(const QString& title) const {
    ListingHeading heading;
    heading.office = m_escritorio->savedSettings().name;
    heading.title = title;
    const auto titleOf = [this](const QString& column) { return m_cadastro->fieldTitle(column); };
    for (const Condition& condition : m_dataModule->ADOTable1->conditions()) {
        if (condition.kind == Condition::Kind::DateRange && condition.column == u"AGE_DTAAUDIENCIA")
            heading.period =
                QStringLiteral("%1 a %2").arg(condition.first.toString(QStringLiteral("dd/MM/yyyy")),
                                              condition.last.toString(QStringLiteral("dd/MM/yyyy")));
        else
            heading.searches << condition.phrase(titleOf);
    }
    if (heading.period.isEmpty() && !title.isEmpty())
        heading.period = ListingHeading::kEveryDate;
    return heading;
}

// A font chosen in the report window makes the last listing again in that font.
void Application::repeatListing() {
    m_repeatingListing = true;
    if (m_cadastro->refx == QStringLiteral("1"))
        m_cadastro->Button3Click();
    else if (m_cadastro->refx == QStringLiteral("2"))
        m_campos->SpeedButton1Click();
    m_repeatingListing = false;
}

// A record shown in the register, as a publication found it.
void Application::showRecord(qint64 code) {
    if (m_dataModule->writingGuard()) {
        Dialogs::message(m_publicacoes,
                         QStringLiteral("Grave ou cancele antes o registro em edição no cadastro."));
        return;
    }
    SharedTable* table = m_dataModule->ADOTable1;
    try {
        table->reread();
        if (!table->locate(Columns::kCodigo, QString::number(code))) {
            Dialogs::message(
                m_publicacoes,
                QStringLiteral("O registro nº %1 não está entre os mostrados no cadastro: desfaça antes a "
                               "consulta ou o filtro do cadastro.")
                    .arg(code));
            return;
        }
    } catch (const AppError& error) {
        Dialogs::error(m_publicacoes, error.message());
        return;
    }
    m_principal->openRegister(0);
}

// A deadline launched from a movement was kept: the movement keeps its number.
void Application::movementDeadlineKept(qint64 movementId, qint64 deadlineId) {
    try {
        MovementStore::deadlineLaunched(m_dataModule->ADOConnection1->database(), movementId, deadlineId);
    } catch (const AppError&) {
        // The deadline is kept all the same; only the mark beside the movement is missing.
    }
    m_andamentos->refresh();
}

Application::~Application() {
    // Windows go in the reverse order of their creation, the main window (which owns
    // the others) last; the data module outlives every window bound to it.
    Progress::install(nullptr);
    m_changes.reset();
    m_publisher.reset();
    m_movements.reset();
    m_gazette.reset();
    std::unique_ptr<QObject> dataModule;
    while (!m_objects.empty()) {
        if (m_objects.back().get() == m_dataModule)
            dataModule = std::move(m_objects.back());
        m_objects.pop_back();
    }
}

namespace {

// Texts of Qt 6's own windows that its Portuguese translation has not reached yet: the
// kinds of entry the file dialog lists.
class QtTextsMissing : public QTranslator {
  public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> texts = {{"Folder", QStringLiteral("Pasta")},
                                                         {"File", QStringLiteral("Arquivo")},
                                                         {"Drive", QStringLiteral("Unidade")},
                                                         {"Shortcut", QStringLiteral("Atalho")},
                                                         {"Alias", QStringLiteral("Atalho")}};
        return texts.value(source);
    }
};

} // namespace

void Application::speakPortuguese() {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    // The system's formats are read once, at first use: now, before the browser's engine
    // starts and changes the environment they are read from.
    QLocale::system();
    static QTranslator qtbase;
    if (qtbase.isEmpty() && qtbase.load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtbase);
    static QtTextsMissing missing;
    QCoreApplication::installTranslator(&missing);
}

QIcon Application::icon() {
    return QIcon(QStringLiteral(":/velmora/br.com.belvoran.Velmora.svg"));
}

std::unique_ptr<Application> Application::launch(const QString& programFolder, InstanceLock& lock) {
    if (!lock.tryAcquire()) {
        Dialogs::information(nullptr, QStringLiteral("Atenção o programa já está aberto!."),
                             QStringLiteral("Atenção"));
        return nullptr;
    }
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    auto app = std::make_unique<Application>(programFolder);
    if (!app->principal()->vai() || app->terminated())
        return nullptr;
    return app;
}

void Application::closeAll() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != m_principal)
            window->hide();
    }
    QApplication::quit();
}
