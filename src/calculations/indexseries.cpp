#include "indexseries.h"

#include "common/apperror.h"
#include "common/settingsfiles.h"
#include "common/textfile.h"
#include "exact.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace IndexSeries {

const QList<Definition>& all() {
    static const QList<Definition> series = {
        {Id::Ipca, QStringLiteral("IPCA"), 433, QStringLiteral("ipca.txt")},
        {Id::IpcaE, QStringLiteral("IPCA-E"), 7478, QStringLiteral("ipcae.txt")},
        {Id::Inpc, QStringLiteral("INPC"), 188, QStringLiteral("inpc.txt")},
        {Id::Igpm, QStringLiteral("IGP-M"), 189, QStringLiteral("igpm.txt")},
        {Id::Selic, QStringLiteral("SELIC"), 4390, QStringLiteral("selic.txt"), false, true},
        {Id::Tr, QStringLiteral("TR"), 226, QStringLiteral("tr.txt"), true},
        {Id::Savings, QStringLiteral("Poupança"), 195, QStringLiteral("poupanca.txt"), true},
        {Id::LegalRate, QStringLiteral("Taxa legal"), 29543, QStringLiteral("taxalegal.txt")},
    };
    return series;
}

const Definition& definition(Id id) {
    return all().at(int(id));
}

QString label(Id id) {
    const Definition& made = definition(id);
    return QStringLiteral("%1 (SGS %2)").arg(made.name).arg(made.sgs);
}

bool Series::has(QDate month) const {
    if (!first.isValid())
        return false;
    const int at = (month.year() - first.year()) * 12 + month.month() - first.month();
    return at >= 0 && at < values.size();
}

qint64 Series::value(QDate month) const {
    return values.at((month.year() - first.year()) * 12 + month.month() - first.month());
}

namespace {

[[noreturn]] void refuse(const QString& name, int line, const QString& why) {
    throw AppError(
        QStringLiteral("O arquivo de índices %1 não pôde ser lido: %2 (linha %3). Nada foi mudado.")
            .arg(name, why)
            .arg(line));
}

} // namespace

Series parse(const QByteArray& bytes, Id expected, const QString& name) {
    if (bytes.size() > kMaxBytes)
        throw AppError(QStringLiteral("O arquivo de índices %1 é grande demais para ser uma série mensal. "
                                      "Nada foi mudado.")
                           .arg(name));
    Series series;
    series.id = expected;
    const Definition& made = definition(expected);
    static const QRegularExpression monthLine(QStringLiteral("^(\\d{4})-(\\d{2});(\\S+)$"));
    bool named = false;
    bool numbered = false;
    const QStringList lines = TextFile::splitLines(QString::fromUtf8(bytes));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i) + 1;
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(QStringLiteral("serie:"))) {
            if (line.mid(6).trimmed() != made.name)
                refuse(name, number, QStringLiteral("a série não é %1").arg(made.name));
            named = true;
            continue;
        }
        if (line.startsWith(QStringLiteral("sgs:"))) {
            if (line.mid(4).trimmed() != QString::number(made.sgs))
                refuse(name, number, QStringLiteral("o número do SGS não é %1").arg(made.sgs));
            numbered = true;
            continue;
        }
        if (line.startsWith(QStringLiteral("fonte:"))) {
            series.source = line.mid(6).trimmed().left(500);
            continue;
        }
        const QRegularExpressionMatch match = monthLine.match(line);
        if (!match.hasMatch())
            refuse(name, number, QStringLiteral("a linha não é um mês (aaaa-mm;valor)"));
        const QDate month(match.captured(1).toInt(), match.captured(2).toInt(), 1);
        if (!month.isValid() || month.year() < 1900)
            refuse(name, number, QStringLiteral("o mês não existe"));
        qint64 value = 0;
        if (!Exact::parsePercent(match.captured(3), value) || value <= -100 * Exact::kPercentMicro)
            refuse(name, number, QStringLiteral("o valor não é um percentual"));
        if (!series.first.isValid())
            series.first = month;
        else if (month != series.last().addMonths(1))
            refuse(name, number,
                   month <= series.last()
                       ? QStringLiteral("o mês está fora de ordem ou repetido")
                       : QStringLiteral("falta o mês %1 antes deste")
                             .arg(series.last().addMonths(1).toString(QStringLiteral("MM/yyyy"))));
        if (series.values.size() >= kMaxMonths)
            refuse(name, number, QStringLiteral("meses demais"));
        series.values.append(value);
    }
    if (!named || !numbered)
        refuse(name, 1, QStringLiteral("faltam as linhas \"serie:\" e \"sgs:\""));
    return series;
}

QByteArray encode(const Series& series) {
    const Definition& made = definition(series.id);
    QString text =
        QStringLiteral("serie: %1\nsgs: %2\nfonte: %3\n").arg(made.name).arg(made.sgs).arg(series.source);
    for (qsizetype i = 0; i < series.values.size(); ++i) {
        const qint64 value = series.values.at(i);
        text += series.first.addMonths(int(i)).toString(QStringLiteral("yyyy-MM")) + u';' +
                Exact::percentText(value, 2).replace(u',', u'.') + u'\n';
    }
    return text.toUtf8();
}

Added append(Series& series, const QList<std::pair<QDate, qint64>>& months) {
    Added added;
    for (const auto& [month, value] : months) {
        if (series.has(month)) {
            if (series.value(month) != value)
                added.changed.append(month);
            continue;
        }
        if (series.first.isValid() && month != series.last().addMonths(1))
            throw AppError(
                QStringLiteral("O SGS não deu o mês %1 da série %2; nada foi guardado.")
                    .arg(series.last().addMonths(1).toString(QStringLiteral("MM/yyyy")), label(series.id)));
        if (!series.first.isValid())
            series.first = month;
        if (series.values.size() >= kMaxMonths)
            throw AppError(
                QStringLiteral("A série %1 passou do tamanho que o programa guarda.").arg(label(series.id)));
        series.values.append(value);
        ++added.added;
    }
    return added;
}

QString Store::folder(const QString& settingsFolder) {
    return settingsFolder + SettingsFiles::kIndicesFolder;
}

Store Store::of(const QList<Series>& series) {
    Store store;
    for (const Definition& made : all())
        store.m_series.insert(int(made.id), Series{made.id, {}, {}, {}});
    for (const Series& one : series)
        store.m_series.insert(int(one.id), one);
    return store;
}

Store Store::load(const QString& settingsFolder) {
    Store store;
    for (const Definition& made : all()) {
        QFile shipped(QStringLiteral(":/indices/") + made.file);
        if (!shipped.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("A série %1 não veio com o programa.").arg(made.name));
        Series series = parse(shipped.readAll(), made.id, made.file);
        const QString kept = folder(settingsFolder) + made.file;
        if (!settingsFolder.isEmpty() && QFile::exists(kept)) {
            QFile file(kept);
            if (!file.open(QIODevice::ReadOnly))
                throw AppError(QStringLiteral("O arquivo de índices %1 não pôde ser aberto.").arg(kept));
            if (file.size() > kMaxBytes)
                throw AppError(QStringLiteral("O arquivo de índices %1 é grande demais.").arg(kept));
            const Series updated = parse(file.read(kMaxBytes + 1), made.id, kept);
            if (updated.last() > series.last())
                series = updated;
        }
        store.m_series.insert(int(made.id), series);
    }
    return store;
}

const Series& Store::series(Id id) const {
    static const Series none;
    const auto found = m_series.constFind(int(id));
    return found == m_series.cend() ? none : *found;
}

void Store::save(const QString& settingsFolder, const Series& series) {
    const QString where = folder(settingsFolder);
    if (!QDir().mkpath(where))
        throw AppError(QStringLiteral("A pasta %1 não pôde ser criada.").arg(where));
    TextFile::writeBytes(where + definition(series.id).file, encode(series));
}

QString Store::ends() const {
    QStringList parts;
    for (const Definition& made : all()) {
        const Series& one = series(made.id);
        parts << QStringLiteral("%1 %2").arg(made.name, one.first.isValid()
                                                            ? one.last().toString(QStringLiteral("MM/yyyy"))
                                                            : QStringLiteral("sem dados"));
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace IndexSeries
