#pragma once

#include "calculationstore.h"
#include "common/clock.h"
#include "common/formwindow.h"
#include "common/programfolders.h"
#include "debtcalculation.h"
#include "ui_calculationwindow.h"

#include <functional>

class DataModule;
class IndexService;

// "Cálculos judiciais": a judicial debt brought up to date. The amounts and payments are typed
// in edits and listed in their grids; the rule, the index and interest, the conventions and
// art. 523 are chosen beside them, and every change calculates again. The memory shows a line a
// month with its series and SGS number; a refusal is said in a box and no total is shown. Opened
// for a record, a calculation is kept with it and reopens from it; it prints and saves as PDF
// with the office's, the client's and the case's names on every page.
class CalculationWindow : public FormWindow<Ui::TFRM_Calculo> {
    Q_OBJECT
  public:
    CalculationWindow(const Clock& clock, IndexService* indices, QWidget* parent);
    void attachData(DataModule* dataModule) { m_data = dataModule; }
    void setOfficeName(std::function<QString()> officeName) { m_officeName = std::move(officeName); }

    // Shown with no record, or for the record with this number (its kept calculations offered).
    void open();
    void openForRecord(qint64 code);
    qint64 record() const { return m_record; }
    const std::optional<DebtCalculation::Result>& result() const { return m_result; }

    void BtnIncluirParcelaClick();
    void BtnExcluirParcelaClick();
    void BtnIncluirPagamentoClick();
    void BtnExcluirPagamentoClick();
    void BtnCalcularClick() { recalculate(true); }
    void BtnNovoCalculoClick();
    void BtnGuardarCalculoClick();
    void BtnAbrirCalculoClick();
    void BtnImprimirCalculoClick();
    void BtnSalvarPDFCalculoClick();
    void BtnAtualizarIndicesClick();

  private:
    bool baseOpen() const;
    // The request the controls say; throws DebtCalculation::Refusal for what was typed wrong.
    DebtCalculation::Request request() const;
    void show(const DebtCalculation::Request& request);
    void recalculate(bool asked);
    void clearResult();
    void fillGrid(QTableWidget* grid, const QList<DebtCalculation::Entry>& entries);
    bool addEntry(QLineEdit* value, QLineEdit* date, QList<DebtCalculation::Entry>& entries,
                  const QString& what);
    void ruleChanged();
    void showIndices();
    void loadKept();
    QString subject() const;

    const Clock m_clock;
    IndexService* m_indices;
    DataModule* m_data = nullptr;
    std::function<QString()> m_officeName;
    qint64 m_record = 0;
    qint64 m_keptId = 0;
    CalculationStore::RecordNames m_names;
    QList<DebtCalculation::Entry> m_installments;
    QList<DebtCalculation::Entry> m_payments;
    std::optional<DebtCalculation::Result> m_result;
    bool m_filling = false;
};
