#pragma once

#include "common/formwindow.h"
#include "common/programfolders.h"
#include "ui_registerwindow.h"

#include "data/conditions.h"
#include "data/datamodule.h"
#include "data/filtering.h"
#include "reports/listingrequest.h"
#include "searchrules.h"

#include <QHash>

class Binder;
class Connection;
class DateEdits;
class GridBinding;
class NumberEdits;
class QLabel;
class QLineEdit;
class QTimer;
class SharedTable;

// "Cadastro": the record pages, the list pages and the record buttons. What it needs of
// other windows it is told (the accents setting, the agenda's order) or asks for with its
// signals.
class RegisterWindow : public FormWindow<Ui::TFRM_Cadastro> {
    Q_OBJECT
  public:
    RegisterWindow(const ProgramFolders& folders, QWidget* parent);
    ~RegisterWindow() override;

    void attachData(DataModule* dataModule);

    // Which command made the last listing: "1" the register, "2" the field chooser.
    QString refx;

    // The current record's name, as stored (the edits may show it without its accents).
    QString currentName() const;

    void showPage(int page);
    // Places a bar above the pages, on every page (the word search's, which the shell makes).
    void hostAbovePages(QWidget* bar);

    void setRecordButtons(const RecordButtons& enabled);

    // The label of a field title (Label00, Label000 ... Label035) and its caption.
    QLabel* titleLabel(const QString& id) const;
    QString caption(const QString& id) const;
    // Gives a field its title: its label, the summary label of page 0 and the grid
    // columns that follow it.
    void applyTitle(const QString& id, const QString& title);
    // The title a column is shown under (the caption of its field's label), or the column's
    // own name.
    QString fieldTitle(const QString& column) const;

    // The conditions narrowing the records that the page in front does not show in its own
    // boxes, as "LabelConsultaAtiva" says them.
    QList<Condition> hiddenConditions() const;
    // "Limpar" beside that line: those conditions leave the filter.
    void BtnLimparConsultaAtivaClick();
    // A short message on the window's status line, gone after a while.
    void showStatus(const QString& text);

    void BtnIncluirClick();
    void BtnAlterarClick();
    void BtnGravarClick();
    void BtnCancelarClick();
    void BtnExcluirClick();
    // "Prazos": the deadlines of the current record.
    void BtnPrazosClick();
    void BtnAndamentosClick();
    void Button8Click();
    void BtnSairClick();
    void Button10Click();
    void Button2Click();

    // Fills the order and filter lists from the current field titles.
    void preenchecombo_frm_cadastro();
    // Orders the shared table by one column; the direction follows the order button.
    void IndexaColuna(const QString& campo);
    // Ordered by one column from A to Z, the ordering button then showing what a press after
    // an ascending order shows.
    void orderAscending(const QString& campo);

    void SpeedButton1Click();
    void CordenarClick();
    void EfiltroChange();
    void CfiltroChange();
    void BfiltrodataClick();
    void BtnFiltrarClick();
    void Button1Click();
    void Button4Click();
    void BTNFormularioClick();
    void Button3Click();
    void Button6Click();
    void Button7Click();
    // At start-up: the state and city lists of the client's and the opposing party's
    // boxes, from their files when they exist. Throws AppError when a file cannot be read.
    void loadCityLists();
    // New entries for the client's city list (or state list); the other boxes keep theirs.
    void setClientList(bool cities, const QStringList& entries);

    // Whether accented letters may be typed (the accents dialog's choice).
    void setAccentsAllowed(bool allowed) { m_accentsAllowed = allowed; }
    // The agenda's order (a listing option).
    void setAgendaOrder(ListingOptions::AgendaOrder order) { m_agendaOrder = order; }

    GridBinding* orderGrid() const { return m_orderGrid; }
    GridBinding* queryGrid() const { return m_queryGrid; }
    GridBinding* hearingGrid() const { return m_hearingGrid; }

  signals:
    // A label was double-clicked: its title is to be edited.
    void titleEditRequested(const QString& caption, const QString& labelId);
    void listEditorRequested();
    void optionsRequested();
    void fieldChooserRequested();
    void listingRequested(const ListingRequest& request);
    // "Exportar Agenda (.ics)": the hearings of the visible set to a calendar file.
    void agendaExportRequested();
    // "Histórico": the history of the current record (number 0: none).
    void historyRequested(qint64 code, const QString& name);
    // "Prazos": the deadlines of the record with this number.
    void deadlinesRequested(qint64 code);
    // "Andamentos": the movements of the case of the record with this number.
    void movementsRequested(qint64 code);
    // "Documentos": the documents filled from the records.
    void documentsRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void bindControls();
    void setUpTitleLabels();
    void setUpSummaryEdits();
    bool summaryEditKeyPress(QLineEdit* edit, QKeyEvent* event);
    void setUpDateEdits();
    void setUpAccentRemoval();
    void removeAccents(QLineEdit* edit, bool typed);
    void setUpNumberEdits();
    void openTitleEditor(QLabel* label);
    void setUpListPages();
    void titleClicked(GridBinding* grid, int column, bool flipsCaption);
    void showListing(std::optional<QList<GridColumn>> columns, const QString& title);
    void switchFilteringOn();
    QList<Condition> conditionsShownByPage() const;
    SearchRules::PredicateInputs predicateInputs() const;
    void showConditions();
    void showWhetherRangeApplied();
    void limitTyping(QLineEdit* edit, const QString& field);
    void sayTypingCut(const QString& fieldTitle, int limit);
    RecordRule ADOTable1FilterRecord();
    void showError(const QString& message);
    std::optional<bool> openDeadlinesGo();
    template <typename Handler> void guarded(Handler handler);

    const ProgramFolders& m_folders;
    bool m_accentsAllowed = true;
    ListingOptions::AgendaOrder m_agendaOrder = ListingOptions::AgendaOrder::City;
    SharedTable* m_table = nullptr;
    Connection* m_connection = nullptr;
    Binder* m_binder = nullptr;
    GridBinding* m_orderGrid = nullptr;
    GridBinding* m_queryGrid = nullptr;
    GridBinding* m_hearingGrid = nullptr;
    QHash<QString, QLabel*> m_titleLabels;
    QHash<QLineEdit*, QPair<int, QWidget*>> m_summaryTargets;
    DateEdits* m_dateEdits = nullptr;
    NumberEdits* m_numberEdits = nullptr;
    QTimer* m_statusTimer = nullptr;
};
