#include "calculationwindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "deadlines/deadlineprinting.h"
#include "indexservice.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QSysInfo>

using namespace DebtCalculation;

namespace {

QDate typedDate(const QLineEdit* edit) {
    return QDate::fromString(edit->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

bool blankDate(const QLineEdit* edit) {
    QString text = edit->text();
    text.remove(u'/');
    return text.trimmed().isEmpty();
}

// The rules in the order ComboRegra lists them, and the indices and interest of theirs.
const Rule kRules[] = {Rule::Civil, Rule::Fazenda, Rule::FazendaPrecatorio, Rule::Labour, Rule::Chosen};
const Index kIndices[] = {Index::Ipca,  Index::IpcaE, Index::Inpc,      Index::Igpm,
                          Index::Selic, Index::Tr,    Index::TjspTable, Index::None};
const Interest kInterests[] = {Interest::None, Interest::OnePercent, Interest::Selic, Interest::LegalRate,
                               Interest::Savings};

template <typename E, size_t N> int positionOf(const E (&list)[N], E value) {
    for (size_t i = 0; i < N; ++i)
        if (list[i] == value)
            return int(i);
    return 0;
}

} // namespace

CalculationWindow::CalculationWindow(const Clock& clock, IndexService* indices, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_clock(clock), m_indices(indices) {
    ui.TextMemoria->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (QTableWidget* grid : {ui.GridParcelas, ui.GridPagamentos}) {
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->horizontalHeader()->resizeSection(0, 160);
        grid->setMinimumHeight(90);
    }
    ui.LabelIndices->setWordWrap(true);
    ui.LabelBuscaIndices->setWordWrap(true);
    ui.LabelAvisoRegra->setWordWrap(true);
    ui.TextMemoria->setMinimumWidth(560);

    connect(ui.BtnIncluirParcela, &QPushButton::clicked, this, &CalculationWindow::BtnIncluirParcelaClick);
    connect(ui.BtnExcluirParcela, &QPushButton::clicked, this, &CalculationWindow::BtnExcluirParcelaClick);
    connect(ui.BtnIncluirPagamento, &QPushButton::clicked, this,
            &CalculationWindow::BtnIncluirPagamentoClick);
    connect(ui.BtnExcluirPagamento, &QPushButton::clicked, this,
            &CalculationWindow::BtnExcluirPagamentoClick);
    connect(ui.BtnCalcular, &QPushButton::clicked, this, &CalculationWindow::BtnCalcularClick);
    connect(ui.BtnNovoCalculo, &QPushButton::clicked, this, &CalculationWindow::BtnNovoCalculoClick);
    connect(ui.BtnGuardarCalculo, &QPushButton::clicked, this, &CalculationWindow::BtnGuardarCalculoClick);
    connect(ui.BtnAbrirCalculo, &QPushButton::clicked, this, &CalculationWindow::BtnAbrirCalculoClick);
    connect(ui.BtnImprimirCalculo, &QPushButton::clicked, this, &CalculationWindow::BtnImprimirCalculoClick);
    connect(ui.BtnSalvarPDFCalculo, &QPushButton::clicked, this,
            &CalculationWindow::BtnSalvarPDFCalculoClick);
    connect(ui.BtnAtualizarIndices, &QPushButton::clicked, this,
            &CalculationWindow::BtnAtualizarIndicesClick);
    connect(ui.BtnFecharCalculo, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.BtnFecharCalculo);
    connect(ui.ComboRegra, &QComboBox::currentIndexChanged, this, &CalculationWindow::ruleChanged);
    for (QComboBox* combo : {ui.ComboAntes, ui.ComboIndice, ui.ComboJuros, ui.ComboMeses, ui.ComboDeflacao,
                             ui.ComboParteMes, ui.ComboSelic, ui.ComboHonorariosBase})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { recalculate(false); });
    for (QCheckBox* check : {ui.CheckMulta523, ui.CheckHonorarios523})
        connect(check, &QCheckBox::toggled, this, [this] { recalculate(false); });
    for (QLineEdit* edit : {ui.EditDataFinal, ui.EditDataAjuizamento, ui.EditHonorarios})
        connect(edit, &QLineEdit::editingFinished, this, [this] { recalculate(false); });
    connect(ui.EditValorParcela, &QLineEdit::returnPressed, ui.EditDataParcela,
            qOverload<>(&QWidget::setFocus));
    connect(ui.EditDataParcela, &QLineEdit::returnPressed, this, &CalculationWindow::BtnIncluirParcelaClick);
    connect(ui.EditValorPagamento, &QLineEdit::returnPressed, ui.EditDataPagamento,
            qOverload<>(&QWidget::setFocus));
    connect(ui.EditDataPagamento, &QLineEdit::returnPressed, this,
            &CalculationWindow::BtnIncluirPagamentoClick);
    if (m_indices)
        connect(m_indices, &IndexService::finished, this, [this](const QString& line) {
            ui.LabelBuscaIndices->setText(line);
            ui.BtnAtualizarIndices->setEnabled(true);
            showIndices();
        });
    BtnNovoCalculoClick();
    resize(1280, 660);
    keepWithinScreen();
    centreOnScreen();
}

bool CalculationWindow::baseOpen() const {
    return m_data && m_data->ADOConnection1->connected();
}

void CalculationWindow::open() {
    m_record = 0;
    m_names = {};
    loadKept();
    showIndices();
    QWidget::show();
    raise();
    activateWindow();
}

void CalculationWindow::openForRecord(qint64 code) {
    m_record = code;
    m_names = {};
    try {
        if (baseOpen())
            m_names = CalculationStore::namesOf(m_data->ADOConnection1->database(), code);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
    loadKept();
    showIndices();
    QWidget::show();
    raise();
    activateWindow();
}

QString CalculationWindow::subject() const {
    QStringList parts;
    if (!m_names.client.isEmpty())
        parts << QStringLiteral("Cliente: ") + m_names.client;
    if (!m_names.caseNumber.isEmpty())
        parts << QStringLiteral("Processo: ") + m_names.caseNumber;
    return parts.join(QStringLiteral(" · "));
}

void CalculationWindow::loadKept() {
    const QString named = subject();
    ui.LabelRegistro->setText(
        m_record > 0 ? QStringLiteral("Registro nº %1%2")
                           .arg(m_record)
                           .arg(named.isEmpty() ? QString() : QStringLiteral(" — ") + named)
                     : QStringLiteral("Cálculo sem registro: abra-o pelo registro para guardá-lo."));
    setWindowTitle(m_names.client.isEmpty() ? QStringLiteral("Cálculos judiciais")
                                            : QStringLiteral("Cálculos judiciais - %1").arg(m_names.client));
    ui.ComboGuardados->clear();
    ui.BtnGuardarCalculo->setEnabled(m_record > 0);
    if (m_record <= 0 || !baseOpen()) {
        ui.BtnAbrirCalculo->setEnabled(false);
        return;
    }
    try {
        for (const CalculationStore::Kept& kept :
             CalculationStore::ofRecord(m_data->ADOConnection1->database(), m_record))
            ui.ComboGuardados->addItem(
                QStringLiteral("%1 — %2 (%3)")
                    .arg(kept.title, Exact::moneyText(kept.totalCents),
                         kept.keptAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))),
                kept.id);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
    ui.BtnAbrirCalculo->setEnabled(ui.ComboGuardados->count() > 0);
}

void CalculationWindow::showIndices() {
    if (!m_indices)
        return;
    try {
        ui.LabelIndices->setText(QStringLiteral("Índices até: ") + m_indices->store().ends());
    } catch (const AppError& error) {
        ui.LabelIndices->setText(error.message());
    }
}

void CalculationWindow::ruleChanged() {
    const Rule rule = kRules[std::clamp(ui.ComboRegra->currentIndex(), 0, 4)];
    ui.ComboIndice->setEnabled(rule == Rule::Chosen);
    ui.ComboJuros->setEnabled(rule == Rule::Chosen);
    ui.ComboAntes->setEnabled(rule == Rule::Civil);
    ui.EditDataAjuizamento->setEnabled(rule == Rule::Labour);
    QString note;
    switch (rule) {
    case Rule::Civil:
        note = QStringLiteral(
            "IPCA e taxa legal a partir de 30/08/2024 (Lei 14.905/2024); antes, o que a decisão mandar.");
        break;
    case Rule::Fazenda:
        note = QStringLiteral("IPCA-E e juros da poupança até 11/2021; SELIC, uma única vez, a partir de "
                              "12/2021 (EC 113/2021).");
        break;
    case Rule::FazendaPrecatorio:
        note = QStringLiteral(
            "Atenção: a EC 136/2025 é questionada no STF. A partir de 09/2025, IPCA mais 2% ao ano, "
            "nunca acima da SELIC.");
        break;
    case Rule::Labour:
        note = QStringLiteral("IPCA-E antes do ajuizamento, SELIC depois (ADC 58); IPCA e taxa legal a "
                              "partir de 09/2024 (TST).");
        break;
    case Rule::Chosen:
        note = QStringLiteral("O índice e os juros escolhidos, para o período todo.");
        break;
    }
    ui.LabelAvisoRegra->setText(note);
    recalculate(false);
}

bool CalculationWindow::addEntry(QLineEdit* value, QLineEdit* date, QList<Entry>& entries,
                                 const QString& what) {
    qint64 cents = 0;
    if (!Exact::parseMoney(value->text(), cents)) {
        Dialogs::message(this,
                         QStringLiteral("O valor %1 não é um valor em reais (como 1.234,56).").arg(what));
        value->setFocus();
        return false;
    }
    if (cents <= 0) {
        Dialogs::message(this, QStringLiteral("O valor %1 deve ser maior que zero.").arg(what));
        value->setFocus();
        return false;
    }
    const QDate day = typedDate(date);
    if (!day.isValid()) {
        Dialogs::message(this, QStringLiteral("A data %1 não é uma data que exista (dd/mm/aaaa).").arg(what));
        date->setFocus();
        return false;
    }
    entries.append({cents, day});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.date < b.date; });
    value->clear();
    date->clear();
    value->setFocus();
    return true;
}

void CalculationWindow::fillGrid(QTableWidget* grid, const QList<Entry>& entries) {
    grid->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        grid->setItem(row, 0, new QTableWidgetItem(Exact::moneyText(entries.at(row).cents)));
        grid->setItem(row, 1,
                      new QTableWidgetItem(entries.at(row).date.toString(QStringLiteral("dd/MM/yyyy"))));
    }
}

void CalculationWindow::BtnIncluirParcelaClick() {
    if (!addEntry(ui.EditValorParcela, ui.EditDataParcela, m_installments, QStringLiteral("da parcela")))
        return;
    fillGrid(ui.GridParcelas, m_installments);
    recalculate(false);
}

void CalculationWindow::BtnExcluirParcelaClick() {
    const int row = ui.GridParcelas->currentRow();
    if (row < 0 || row >= m_installments.size()) {
        Dialogs::message(this, QStringLiteral("Escolha na lista a parcela a excluir."));
        return;
    }
    m_installments.removeAt(row);
    fillGrid(ui.GridParcelas, m_installments);
    recalculate(false);
}

void CalculationWindow::BtnIncluirPagamentoClick() {
    if (!addEntry(ui.EditValorPagamento, ui.EditDataPagamento, m_payments, QStringLiteral("do pagamento")))
        return;
    fillGrid(ui.GridPagamentos, m_payments);
    recalculate(false);
}

void CalculationWindow::BtnExcluirPagamentoClick() {
    const int row = ui.GridPagamentos->currentRow();
    if (row < 0 || row >= m_payments.size()) {
        Dialogs::message(this, QStringLiteral("Escolha na lista o pagamento a excluir."));
        return;
    }
    m_payments.removeAt(row);
    fillGrid(ui.GridPagamentos, m_payments);
    recalculate(false);
}

Request CalculationWindow::request() const {
    Request request;
    request.installments = m_installments;
    request.payments = m_payments;
    request.end = typedDate(ui.EditDataFinal);
    if (!request.end.isValid())
        throw Refusal(QStringLiteral("A data final do cálculo não é uma data que exista (dd/mm/aaaa)."));
    request.rule = kRules[std::clamp(ui.ComboRegra->currentIndex(), 0, 4)];
    if (request.rule == Rule::Labour) {
        request.filing = typedDate(ui.EditDataAjuizamento);
        if (!request.filing.isValid() && !blankDate(ui.EditDataAjuizamento))
            throw Refusal(QStringLiteral("A data do ajuizamento não é uma data que exista (dd/mm/aaaa)."));
    }
    request.civilBefore =
        ui.ComboAntes->currentIndex() == 1 ? CivilBefore::SelicAlone : CivilBefore::CourtTableAndOnePercent;
    request.index = kIndices[std::clamp(ui.ComboIndice->currentIndex(), 0, 7)];
    request.interest = kInterests[std::clamp(ui.ComboJuros->currentIndex(), 0, 4)];
    request.months = ui.ComboMeses->currentIndex() == 1 ? Months::CentralBank : Months::Courts;
    request.deflation = ui.ComboDeflacao->currentIndex() == 1 ? Deflation::Full : Deflation::KeepNominal;
    request.partOfMonth =
        ui.ComboParteMes->currentIndex() == 1 ? PartOfMonth::MonthDays : PartOfMonth::ThirtyDays;
    request.selicSum = ui.ComboSelic->currentIndex() == 1 ? SelicSum::Compounded : SelicSum::Summed;
    request.fine523 = ui.CheckMulta523->isChecked();
    request.fees523 = ui.CheckHonorarios523->isChecked();
    request.feesBase =
        ui.ComboHonorariosBase->currentIndex() == 1 ? FeesBase::AfterFine : FeesBase::BeforeFine;
    const QString fees = ui.EditHonorarios->text().trimmed().remove(u'%');
    if (!fees.isEmpty() && (!Exact::parsePercent(fees, request.feesMicro) || request.feesMicro < 0))
        throw Refusal(
            QStringLiteral("Os honorários sucumbenciais devem ser um percentual, como 10 ou 12,5."));
    return request;
}

void CalculationWindow::clearResult() {
    m_result.reset();
    ui.TextMemoria->clear();
    ui.LabelTotal->clear();
}

void CalculationWindow::recalculate(bool asked) {
    if (m_filling)
        return;
    if (!asked && (m_installments.isEmpty() || blankDate(ui.EditDataFinal))) {
        clearResult();
        return;
    }
    try {
        if (!m_indices)
            throw AppError(QStringLiteral("Os índices não estão disponíveis."));
        const Result result = calculate(request(), m_indices->store());
        m_result = result;
        ui.TextMemoria->setPlainText(result.memory.join(u'\n'));
        ui.LabelTotal->setText(
            QStringLiteral("Total atualizado: %1").arg(Exact::moneyText(result.totalCents)));
        m_indices->calculationMade();
    } catch (const AppError& error) {
        clearResult();
        Dialogs::message(this, error.message());
    }
}

void CalculationWindow::BtnNovoCalculoClick() {
    m_filling = true;
    m_keptId = 0;
    m_installments.clear();
    m_payments.clear();
    fillGrid(ui.GridParcelas, m_installments);
    fillGrid(ui.GridPagamentos, m_payments);
    for (QLineEdit* edit : {ui.EditValorParcela, ui.EditDataParcela, ui.EditValorPagamento,
                            ui.EditDataPagamento, ui.EditDataAjuizamento, ui.EditHonorarios})
        edit->clear();
    ui.EditDataFinal->setText(m_clock.today().toString(QStringLiteral("dd/MM/yyyy")));
    for (QComboBox* combo : {ui.ComboRegra, ui.ComboAntes, ui.ComboIndice, ui.ComboJuros, ui.ComboMeses,
                             ui.ComboDeflacao, ui.ComboParteMes, ui.ComboSelic, ui.ComboHonorariosBase})
        combo->setCurrentIndex(0);
    ui.ComboJuros->setCurrentIndex(1);
    ui.CheckMulta523->setChecked(false);
    ui.CheckHonorarios523->setChecked(false);
    m_filling = false;
    ruleChanged();
    clearResult();
    ui.EditValorParcela->setFocus();
}

void CalculationWindow::show(const Request& request) {
    m_filling = true;
    m_installments = request.installments;
    m_payments = request.payments;
    fillGrid(ui.GridParcelas, m_installments);
    fillGrid(ui.GridPagamentos, m_payments);
    ui.EditDataFinal->setText(request.end.toString(QStringLiteral("dd/MM/yyyy")));
    ui.EditDataAjuizamento->setText(
        request.filing.isValid() ? request.filing.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    ui.ComboRegra->setCurrentIndex(positionOf(kRules, request.rule));
    ui.ComboAntes->setCurrentIndex(request.civilBefore == CivilBefore::SelicAlone ? 1 : 0);
    ui.ComboIndice->setCurrentIndex(positionOf(kIndices, request.index));
    ui.ComboJuros->setCurrentIndex(positionOf(kInterests, request.interest));
    ui.ComboMeses->setCurrentIndex(request.months == Months::CentralBank ? 1 : 0);
    ui.ComboDeflacao->setCurrentIndex(request.deflation == Deflation::Full ? 1 : 0);
    ui.ComboParteMes->setCurrentIndex(request.partOfMonth == PartOfMonth::MonthDays ? 1 : 0);
    ui.ComboSelic->setCurrentIndex(request.selicSum == SelicSum::Compounded ? 1 : 0);
    ui.CheckMulta523->setChecked(request.fine523);
    ui.CheckHonorarios523->setChecked(request.fees523);
    ui.EditHonorarios->setText(request.feesMicro > 0 ? Exact::percentText(request.feesMicro, 0) : QString());
    ui.ComboHonorariosBase->setCurrentIndex(request.feesBase == FeesBase::AfterFine ? 1 : 0);
    m_filling = false;
    ruleChanged();
}

void CalculationWindow::BtnGuardarCalculoClick() {
    if (m_record <= 0) {
        Dialogs::message(this,
                         QStringLiteral("Abra o cálculo pelo registro do processo para guardá-lo com ele."));
        return;
    }
    recalculate(true);
    if (!m_result)
        return;
    if (!baseOpen()) {
        Dialogs::message(this, QStringLiteral("A conexão com a base de dados não está aberta."));
        return;
    }
    try {
        CalculationStore::Kept kept;
        kept.id = m_keptId;
        kept.record = m_record;
        kept.request = request();
        kept.title =
            QStringLiteral("%1 até %2")
                .arg(ruleName(kept.request.rule), kept.request.end.toString(QStringLiteral("dd/MM/yyyy")));
        kept.totalCents = m_result->totalCents;
        kept.keptAt = m_clock.now();
        kept.keptBy = QSysInfo::machineHostName();
        m_keptId = CalculationStore::keep(m_data->ADOConnection1->database(), kept);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    loadKept();
    ui.ComboGuardados->setCurrentIndex(ui.ComboGuardados->findData(m_keptId));
    ui.LabelBuscaIndices->setText(QStringLiteral("Cálculo guardado no registro nº %1.").arg(m_record));
}

void CalculationWindow::BtnAbrirCalculoClick() {
    if (ui.ComboGuardados->currentIndex() < 0 || !baseOpen())
        return;
    try {
        const CalculationStore::Kept kept = CalculationStore::load(
            m_data->ADOConnection1->database(), ui.ComboGuardados->currentData().toLongLong());
        m_keptId = kept.id;
        show(kept.request);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    recalculate(true);
}

void CalculationWindow::BtnImprimirCalculoClick() {
    if (!m_result) {
        Dialogs::message(this, QStringLiteral("Faça antes o cálculo: inclua as parcelas e a data final."));
        return;
    }
    const QStringList memory = m_result->memory;
    const QString office = m_officeName ? m_officeName() : QString();
    const QString named = subject();
    DeadlinePrinting::print(this, QStringLiteral("Cálculo judicial.pdf"), [=, this] {
        DeadlinePrinting::Document document;
        document.heading.office = office;
        document.heading.title = QStringLiteral("Memória de cálculo");
        document.heading.subject = named;
        document.heading.header = named; // the first page says it under the title
        document.heading.printed = m_clock.now();
        document.titles = {QStringLiteral("Cálculo judicial")};
        QList<QStringList> rows;
        for (const QString& line : memory)
            rows.append({line});
        document.rows = DeadlinePrinting::rowsOf(rows);
        document.title = QStringLiteral("Memória de cálculo");
        return document;
    });
}

void CalculationWindow::BtnSalvarPDFCalculoClick() {
    if (!m_result) {
        Dialogs::message(this, QStringLiteral("Faça antes o cálculo: inclua as parcelas e a data final."));
        return;
    }
    const QStringList memory = m_result->memory;
    const QString office = m_officeName ? m_officeName() : QString();
    const QString named = subject();
    const QString file = DeadlinePrinting::fileNameOf(m_names.client.isEmpty()
                                                          ? QStringLiteral("Cálculo judicial")
                                                          : QStringLiteral("Cálculo - ") + m_names.client);
    DeadlinePrinting::savePdf(this, file + QStringLiteral(".pdf"), [=, this] {
        DeadlinePrinting::Document document;
        document.heading.office = office;
        document.heading.title = QStringLiteral("Memória de cálculo");
        document.heading.subject = named;
        document.heading.header = named; // the first page says it under the title
        document.heading.printed = m_clock.now();
        document.titles = {QStringLiteral("Cálculo judicial")};
        QList<QStringList> rows;
        for (const QString& line : memory)
            rows.append({line});
        document.rows = DeadlinePrinting::rowsOf(rows);
        document.title = QStringLiteral("Memória de cálculo");
        return document;
    });
}

void CalculationWindow::BtnAtualizarIndicesClick() {
    if (!m_indices)
        return;
    try {
        if (!m_indices->update()) {
            ui.LabelBuscaIndices->setText(QStringLiteral("Os índices já estão sendo atualizados."));
            return;
        }
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    ui.BtnAtualizarIndices->setEnabled(false);
    ui.LabelBuscaIndices->setText(QStringLiteral("Consultando o SGS do Banco Central…"));
}
