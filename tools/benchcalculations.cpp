#include "benchcalculations.h"

#include "calculations/debtcalculation.h"
#include "calculations/indexseries.h"
#include "common/apperror.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>

namespace Bench {

int calculations() {
    QTextStream out(stdout);
    try {
        const IndexSeries::Store store = IndexSeries::Store::load(QString());
        DebtCalculation::Request request;
        request.rule = DebtCalculation::Rule::Civil;
        // 60 monthly installments of R$ 1.234,56 from 10/01/2020, updated to 10/01/2025, with a
        // payment in the middle, art. 523 and 10% of sucumbenciais.
        for (int month = 0; month < 60; ++month)
            request.installments.append({123456 + month, QDate(2020, 1, 10).addMonths(month)});
        request.payments = {{500000, QDate(2022, 6, 15)}};
        request.end = QDate(2025, 1, 10);
        request.fine523 = true;
        request.fees523 = true;
        request.feesMicro = 10000000;
        QList<qint64> times;
        DebtCalculation::Result result;
        for (int run = 0; run < 20; ++run) {
            QElapsedTimer timer;
            timer.start();
            result = DebtCalculation::calculate(request, store);
            const QString shown = result.memory.join(u'\n'); // what TextMemoria is given
            times.append(timer.nsecsElapsed() / 1000);
            if (shown.isEmpty())
                return 1;
        }
        std::sort(times.begin(), times.end());
        out << QStringLiteral("Cálculo de 60 parcelas em cinco anos (regra cível, um pagamento, art. 523): "
                              "mediana %1 ms, pior %2 ms, %3 linhas de memória, %4\n")
                   .arg(times.at(times.size() / 2) / 1000.0, 0, 'f', 2)
                   .arg(times.last() / 1000.0, 0, 'f', 2)
                   .arg(result.memory.size())
                   .arg(result.memory.last());
        out << QStringLiteral("Meta: menos de 50 ms.\n");
    } catch (const AppError& error) {
        out << error.message() << '\n';
        return 1;
    }
    return 0;
}

} // namespace Bench
