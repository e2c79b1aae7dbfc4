#pragma once

#include "common/clock.h"
#include "common/formwindow.h"
#include "deadlineprinting.h"
#include "entrysheet.h"
#include "titles/titlecatalogue.h"
#include "ui_entrysheetwindow.h"

#include <QStandardItemModel>
#include <functional>

class DataModule;

// "Prazos lançados": the deadlines entered or changed on a day (today, unless another is
// typed), who did it, when and on which machine, printed or saved as PDF: the office's daily
// sheet. A double click asks for the deadline's record in the register.
class EntrySheetWindow : public FormWindow<Ui::TFRM_PrazosLancados> {
    Q_OBJECT
  public:
    EntrySheetWindow(const Clock& clock, TitleCatalogue::TitleLookup titles, QWidget* parent);
    void attachData(DataModule* dataModule) { m_data = dataModule; }
    void setOfficeName(std::function<QString()> officeName) { m_officeName = std::move(officeName); }

    // Shows the sheet of today.
    void open();
    // The sheet of the day typed read again; only while it is shown.
    void refresh();
    QDate day() const;

    void BtnImprimirLancadosClick();
    void BtnSalvarPDFLancadosClick();

  signals:
    void recordRequested(qint64 code);

  private:
    void showDay(QDate day);
    QStringList titles() const;
    DeadlinePrinting::Document document() const;
    QString pdfName() const;

    Clock m_clock;
    TitleCatalogue::TitleLookup m_titles;
    std::function<QString()> m_officeName;
    DataModule* m_data = nullptr;
    QStandardItemModel m_rows;
    QList<EntrySheet::Entry> m_entries;
};
