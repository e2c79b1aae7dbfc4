#pragma once

#include "common/clock.h"
#include "common/programfolders.h"
#include "reports/listingheading.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class AboutWindow;
class AccentsDialog;
class BackupWindow;
class CalculationWindow;
class CalendarPublisher;
class CalendarWindow;
class ChangeWatcher;
class CourtCalendarWindow;
class DataModule;
class DeadlinesWindow;
class DocumentsWindow;
class EntrySheetWindow;
class HistoryWindow;
class IndexService;
class DriveDialog;
class FieldChooser;
class GazetteService;
class InstanceLock;
class LawyersWindow;
class ListEditor;
struct ListingRequest;
class MainWindow;
class MovementsService;
class MovementsWindow;
class NewMovementsWindow;
class NetworkWindow;
class OfficeDialog;
class OptionsWindow;
class RecountWindow;
class PublicationsWindow;
class RegisterWindow;
class ReportWindow;
class SendWindow;
class SplashWindow;
class StyleSheetHolder;
class TitleEditor;
class TransferWindow;
class WeekWindow;
class WaitBox;
class WordSearchBar;

// Owns every window and the data module, created once, in the program's fixed order,
// and destroyed in the reverse order. It gives each window what it needs when it makes
// it (the folders, the data module, the values of other windows it reads) and connects
// the signals by which windows ask each other for something; no window looks another up.
class Application {
  public:
    // Creates every window; the main window is shown maximised as soon as it exists.
    explicit Application(const QString& programFolder);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The program entry up to the main loop: the single-instance lock, the windows and
    // the start-up routine. Null when the program must end (another instance runs, or the
    // database could not be connected).
    static std::unique_ptr<Application> launch(const QString& programFolder, InstanceLock& lock);

    // Qt's own windows (the file, print, page set-up and colour dialogs, the edits' menu)
    // in Brazilian Portuguese, and the Brazilian formats, dates in them included.
    static void speakPortuguese();

    // The program's icon, shared with the desktop entry.
    static QIcon icon();
    // The desktop entry's name, which the desktop matches the running program with.
    static inline const QString kDesktopId = QStringLiteral("br.com.belvoran.Velmora");

    // The three folders, set by start-up.
    const ProgramFolders& folders() const { return m_folders; }
    // The program's today: the system's, or the day VELMORA_HOJE names.
    const Clock& clock() const { return m_clock; }

    MainWindow* principal() const { return m_principal; }
    SplashWindow* ver() const { return m_ver; }
    NetworkWindow* form3() const { return m_form3; }
    AccentsDialog* acentos() const { return m_acentos; }
    AboutWindow* splash() const { return m_splash; }
    RegisterWindow* cadastro() const { return m_cadastro; }
    FieldChooser* campos() const { return m_campos; }
    ReportWindow* impressao() const { return m_impressao; }
    ListEditor* form4() const { return m_form4; }
    OptionsWindow* config() const { return m_config; }
    DriveDialog* drive() const { return m_drive; }
    DataModule* dataModule() const { return m_dataModule; }
    HistoryWindow* historico() const { return m_historico; }
    SendWindow* enviar() const { return m_enviar; }
    CalendarWindow* agenda() const { return m_agenda; }
    OfficeDialog* escritorio() const { return m_escritorio; }
    DocumentsWindow* documentos() const { return m_documentos; }
    // "Pesquisar em tudo", hosted by the register.
    WordSearchBar* pesquisa() const { return m_pesquisa; }
    LawyersWindow* advogados() const { return m_advogados; }
    PublicationsWindow* publicacoes() const { return m_publicacoes; }
    MovementsWindow* andamentos() const { return m_andamentos; }
    NewMovementsWindow* andamentosNovos() const { return m_andamentosNovos; }
    // "Cálculos judiciais"; a record's money window opens it for that record (openForRecord).
    CalculationWindow* calculos() const { return m_calculos; }
    // At start: the gazette's fetch and the day's check of the movements follow the office's
    // choices, each shortly after start when it is on.
    void startBackgroundWork();
    // The office's background work, the program's whether or not its windows are opened: the
    // gazette's fetch, the cases' movements asked of DataJud, the calendar kept published.
    GazetteService* gazette() const { return m_gazette.get(); }
    MovementsService* movements() const { return m_movements.get(); }
    CalendarPublisher* publisher() const { return m_publisher.get(); }
    // The series the calculations use and their newer months fetched from the SGS.
    IndexService* indices() const { return m_indices.get(); }
    StyleSheetHolder* cab() const { return m_cab; }
    TransferWindow* trans() const { return m_trans; }
    WaitBox* espere() const { return m_espere; }
    TitleEditor* mudacampos() const { return m_mudacampos; }
    BackupWindow* backup() const { return m_backup; }
    DeadlinesWindow* prazos() const { return m_prazos; }
    CourtCalendarWindow* calendarioForense() const { return m_calendarioForense; }
    RecountWindow* recontados() const { return m_recontados; }
    WeekWindow* prazosSemana() const { return m_prazosSemana; }
    EntrySheetWindow* prazosLancados() const { return m_prazosLancados; }

    // Object names in the order the objects were created.
    QStringList creationOrder() const { return m_creationOrder; }

    // Asks the program to end once the current event is handled.
    void terminate() { m_terminated = true; }
    bool terminated() const { return m_terminated; }
    // The main window has closed: every window goes with it.
    void closeAll();

  private:
    template <typename T, typename... Args> T* create(Args&&... args);
    void connectWindows();
    // A listing asked for by the register or the chooser, with what every listing takes
    // from the chooser and the listing options.
    void makeListing(const ListingRequest& request);
    // What the printed pages say at their head: the office, the title, the period and the
    // searches in force, each in the field titles of the register.
    ListingHeading headingFor(const QString& title) const;
    void repeatListing();
    void showRecord(qint64 code);
    void movementDeadlineKept(qint64 movementId, qint64 deadlineId);
    // A deadline counted from a movement starts as fifteen business days, the CPC's usual.
    static constexpr int kMovementDeadlineDays = 15;
    QString titleOf(const QString& labelId) const;
    // The register on a record a list of deadlines asked for.
    void showRecord(QWidget* asking, qint64 code);

    // The clock every window that depends on the day is given, made once at start.
    static Clock programClock(QWidget* parent);

    ProgramFolders m_folders;
    Clock m_clock;
    QStringList m_creationOrder;
    std::vector<std::unique_ptr<QObject>> m_objects;
    bool m_terminated = false;

    MainWindow* m_principal = nullptr;
    SplashWindow* m_ver = nullptr;
    NetworkWindow* m_form3 = nullptr;
    AccentsDialog* m_acentos = nullptr;
    AboutWindow* m_splash = nullptr;
    RegisterWindow* m_cadastro = nullptr;
    FieldChooser* m_campos = nullptr;
    ReportWindow* m_impressao = nullptr;
    ListEditor* m_form4 = nullptr;
    OptionsWindow* m_config = nullptr;
    DriveDialog* m_drive = nullptr;
    DataModule* m_dataModule = nullptr;
    StyleSheetHolder* m_cab = nullptr;
    TransferWindow* m_trans = nullptr;
    WaitBox* m_espere = nullptr;
    TitleEditor* m_mudacampos = nullptr;
    BackupWindow* m_backup = nullptr;
    HistoryWindow* m_historico = nullptr;
    SendWindow* m_enviar = nullptr;
    CalendarWindow* m_agenda = nullptr;
    WordSearchBar* m_pesquisa = nullptr;
    DeadlinesWindow* m_prazos = nullptr;
    CourtCalendarWindow* m_calendarioForense = nullptr;
    RecountWindow* m_recontados = nullptr;
    WeekWindow* m_prazosSemana = nullptr;
    EntrySheetWindow* m_prazosLancados = nullptr;
    OfficeDialog* m_escritorio = nullptr;
    DocumentsWindow* m_documentos = nullptr;
    LawyersWindow* m_advogados = nullptr;
    PublicationsWindow* m_publicacoes = nullptr;
    MovementsWindow* m_andamentos = nullptr;
    NewMovementsWindow* m_andamentosNovos = nullptr;
    CalculationWindow* m_calculos = nullptr;
    std::unique_ptr<GazetteService> m_gazette;
    std::unique_ptr<MovementsService> m_movements;
    std::unique_ptr<CalendarPublisher> m_publisher;
    std::unique_ptr<IndexService> m_indices;
    std::unique_ptr<ChangeWatcher> m_changes;
    // The title of the last listing, kept when a font change makes it again.
    QString m_listingTitle;
    bool m_repeatingListing = false;
};
