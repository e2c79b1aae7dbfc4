#pragma once

#include "common/clock.h"
#include "common/formwindow.h"
#include "deadlineprinting.h"
#include "recount.h"
#include "titles/titlecatalogue.h"
#include "ui_recountwindow.h"

#include <QStandardItemModel>
#include <functional>

class DataModule;

// "Prazos recontados": after a court's calendar changed, the open deadlines whose due date
// moves, each with its record, case number, lawyer and old and new due dates. "Confirmar"
// keeps the new dates and says how many were kept; "Cancelar" (or closing the window) keeps
// nothing. The list, kept or not, is printed or saved as PDF for the lawyers.
class RecountWindow : public FormWindow<Ui::TFRM_PrazosRecontados> {
    Q_OBJECT
  public:
    RecountWindow(const Clock& clock, TitleCatalogue::TitleLookup titles, QWidget* parent);
    void attachData(DataModule* dataModule) { m_data = dataModule; }
    // Where the printed list's heading finds the office's name.
    void setOfficeName(std::function<QString()> officeName) { m_officeName = std::move(officeName); }

    void showRecount(const DeadlineRecount::Recount& recount);
    void BtnConfirmarClick();
    void BtnCancelarClick();
    void BtnImprimirRecontagemClick();
    void BtnSalvarPDFRecontagemClick();

  signals:
    // New due dates were kept, of deadlines of these records.
    void recountKept(const QList<qint64>& codes);

  private:
    QStringList titles() const;
    QStringList cells(const DeadlineRecount::Item& item) const;
    void readCaseNumbers();
    DeadlinePrinting::Document document() const;
    QString pdfName() const;

    Clock m_clock;
    TitleCatalogue::TitleLookup m_titles;
    std::function<QString()> m_officeName;
    DataModule* m_data = nullptr;
    DeadlineRecount::Recount m_recount;
    // Each record's case number and lawyer, by its number.
    QHash<qint64, QStringList> m_records;
    // What "Confirmar" said, once the new dates were kept.
    QString m_kept;
    QStandardItemModel m_rows;
};
