#include "usualdeadlines.h"

#include "common/apperror.h"
#include "common/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <variant>

namespace UsualDeadlines {

namespace {

using Deadlines::Counting;

const QString kFormComment = QStringLiteral("# Prazos usuais: descrição; dias; úteis ou corridos");
constexpr qsizetype kMaxLineLength = 200;

std::optional<Counting> countingOf(const QString& text) {
    static const QStringList business = {QStringLiteral("uteis"), QStringLiteral("util"),
                                         QStringLiteral("dias uteis")};
    static const QStringList calendar = {QStringLiteral("corridos"), QStringLiteral("corrido"),
                                         QStringLiteral("dias corridos")};
    const QString folded = foldedForComparison(text);
    if (business.contains(folded))
        return Counting::BusinessDays;
    if (calendar.contains(folded))
        return Counting::CalendarDays;
    return std::nullopt;
}

// The entry of one line; the message of what is wrong with it otherwise.
std::variant<Entry, QString> entryOf(const QString& line) {
    if (line.size() > kMaxLineLength)
        return QStringLiteral("linha longa demais (mais de %1 caracteres)").arg(kMaxLineLength);
    const QStringList fields = line.split(u';');
    if (fields.size() < 2 || fields.size() > 3)
        return QStringLiteral("esperado \"descrição; dias; úteis ou corridos\"");
    Entry entry;
    entry.description = fields.at(0).simplified();
    if (entry.description.isEmpty())
        return QStringLiteral("falta a descrição");
    bool isNumber = false;
    entry.days = fields.at(1).trimmed().toInt(&isNumber);
    if (!isNumber || entry.days < 1 || entry.days > Deadlines::kMaxDays)
        return QStringLiteral("os dias devem ser um número de 1 a %1").arg(Deadlines::kMaxDays);
    if (fields.size() == 3) {
        const auto counting = countingOf(fields.at(2));
        if (!counting)
            return QStringLiteral("a contagem deve ser \"úteis\" ou \"corridos\"");
        entry.counting = *counting;
    }
    return entry;
}

} // namespace

const QList<Entry>& defaults() {
    static const QList<Entry> entries = {
        {QStringLiteral("Contestação"), 15, Counting::BusinessDays},
        {QStringLiteral("Réplica"), 15, Counting::BusinessDays},
        {QStringLiteral("Apelação"), 15, Counting::BusinessDays},
        {QStringLiteral("Contrarrazões"), 15, Counting::BusinessDays},
        {QStringLiteral("Embargos de Declaração"), 5, Counting::BusinessDays},
        {QStringLiteral("Agravo de Instrumento"), 15, Counting::BusinessDays},
        {QStringLiteral("Recurso Inominado"), 10, Counting::BusinessDays},
        {QStringLiteral("Recurso Ordinário trabalhista"), 8, Counting::BusinessDays},
        {QStringLiteral("Embargos de Declaração trabalhistas"), 5, Counting::BusinessDays},
        {QStringLiteral("Apelação criminal"), 5, Counting::CalendarDays},
    };
    return entries;
}

List parse(const QString& text, const QString& name) {
    List list;
    const QStringList lines = TextFile::splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (list.entries.size() >= kMaxEntries) {
            list.problems.append(QStringLiteral("%1: mais de %2 prazos; os seguintes foram deixados de lado.")
                                     .arg(name, QString::number(kMaxEntries)));
            break;
        }
        const auto entry = entryOf(line);
        if (const auto* problem = std::get_if<QString>(&entry))
            list.problems.append(
                QStringLiteral("%1, linha %2: %3.").arg(name, QString::number(i + 1), *problem));
        else
            list.entries.append(std::get<Entry>(entry));
    }
    return list;
}

List read(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {defaults(), {}};
    if (info.size() > kMaxBytes)
        throw AppError(QStringLiteral("A lista de prazos \"%1\" é grande demais (o limite é %2 KB).")
                           .arg(path, QString::number(kMaxBytes / 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Não foi possível ler a lista de prazos \"%1\": %2")
                           .arg(path, file.errorString()));
    return parse(TextFile::decodeEdited(file.read(kMaxBytes)), info.fileName());
}

QString lineOf(const Entry& entry) {
    return QStringLiteral("%1; %2; %3")
        .arg(QString(entry.description).replace(u';', u','), QString::number(entry.days),
             entry.counting == Counting::BusinessDays ? QStringLiteral("úteis") : QStringLiteral("corridos"));
}

void write(const QString& path, const QList<Entry>& entries) {
    QStringList lines = {kFormComment};
    for (const Entry& entry : entries)
        lines.append(lineOf(entry));
    TextFile::writeLines(path, lines);
}

std::optional<Entry> find(const QList<Entry>& entries, const QString& description) {
    const QString folded = foldedForComparison(description);
    for (const Entry& entry : entries)
        if (foldedForComparison(entry.description) == folded)
            return entry;
    return std::nullopt;
}

} // namespace UsualDeadlines
