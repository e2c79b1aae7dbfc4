#include "courtactfile.h"

#include "courtlist.h"

#include "common/apperror.h"
#include "common/clock.h"
#include "common/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace CourtActFile {

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF", 3);

bool hasControlCharacter(const QString& line) {
    return std::any_of(line.begin(), line.end(),
                       [](QChar ch) { return ch != u'\t' && ch.category() == QChar::Other_Control; });
}

// Reads one file line by line, keeping what the lines before have said.
class Reader {
  public:
    explicit Reader(const QString& name) : m_name(name) { m_act.name = name; }

    void readLine(qsizetype number, const QString& line);
    CourtAct finish();

  private:
    [[noreturn]] void fail(const QString& message) const {
        throw AppError(
            QStringLiteral("Calendário \"%1\", linha %2: %3").arg(m_name, QString::number(m_line), message));
    }
    void readHeader(const QString& key, const QString& value);
    void readCourt(const QString& value);
    void readYear(const QString& value);
    void readDay(const QString& line);
    QDate dateOf(const QString& field) const;
    QString checkedField(const QString& field, const QString& what) const;

    QString m_name;
    qsizetype m_line = 0;
    CourtAct m_act;
    QString m_currentAct;
    // The line each date was given on, for the court (empty comarca) and for each comarca.
    QHash<QPair<QDate, QString>, qsizetype> m_given;
};

void Reader::readLine(qsizetype number, const QString& rawLine) {
    m_line = number;
    if (rawLine.size() > kMaxLineLength)
        fail(QStringLiteral("linha longa demais (mais de %1 caracteres).").arg(kMaxLineLength));
    if (hasControlCharacter(rawLine))
        fail(QStringLiteral("a linha tem caracteres de controle: o arquivo não é um calendário em texto."));
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
        return;
    if (line.front().isDigit()) {
        readDay(line);
        return;
    }
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0)
        fail(QStringLiteral(
            "esperado \"Tribunal:\", \"Ano:\", \"Ato:\" ou um dia \"dd/mm/aaaa; tipo; motivo\"."));
    readHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
}

void Reader::readHeader(const QString& key, const QString& value) {
    const QString folded = foldedForComparison(key);
    if (folded == u"tribunal")
        return readCourt(value);
    if (folded == u"ano")
        return readYear(value);
    if (folded == u"ato") {
        m_currentAct = checkedField(value, QStringLiteral("o ato"));
        m_act.acts.append(m_currentAct);
        return;
    }
    fail(QStringLiteral("\"%1\" não é um campo do calendário (use Tribunal, Ano ou Ato).").arg(key.left(40)));
}

void Reader::readCourt(const QString& value) {
    if (!m_act.court.isEmpty())
        fail(QStringLiteral("o tribunal já foi dado."));
    const auto court = CourtList::find(value);
    if (!court)
        fail(QStringLiteral("tribunal \"%1\" desconhecido.").arg(value.left(40)));
    m_act.court = court->acronym;
}

void Reader::readYear(const QString& value) {
    if (m_act.year != 0)
        fail(QStringLiteral("o ano já foi dado."));
    bool isNumber = false;
    const int year = value.toInt(&isNumber);
    if (!isNumber || value.size() != 4 || year < kFirstYear || year > kLastYear)
        fail(QStringLiteral("ano \"%1\" inválido (de %2 a %3).")
                 .arg(value.left(40), QString::number(kFirstYear), QString::number(kLastYear)));
    m_act.year = year;
}

QString Reader::checkedField(const QString& field, const QString& what) const {
    const QString value = field.simplified();
    if (value.isEmpty())
        fail(QStringLiteral("falta %1.").arg(what));
    if (value.size() > kMaxFieldLength)
        fail(QStringLiteral("%1 tem mais de %2 caracteres.").arg(what, QString::number(kMaxFieldLength)));
    return value;
}

QDate Reader::dateOf(const QString& field) const {
    const QString text = field.trimmed();
    const QDate date = Clock::parseDay(text);
    if (!date.isValid())
        fail(QStringLiteral("data inválida \"%1\" (use dd/mm/aaaa).").arg(text.left(40)));
    if (date.year() != m_act.year)
        fail(QStringLiteral("a data %1 não é do ano %2.").arg(text, QString::number(m_act.year)));
    return date;
}

void Reader::readDay(const QString& line) {
    if (m_act.court.isEmpty() || m_act.year == 0 || m_currentAct.isEmpty())
        fail(QStringLiteral("dê Tribunal, Ano e Ato antes dos dias."));
    if (m_act.days.size() >= kMaxDays)
        fail(QStringLiteral("dias demais (o limite é %1).").arg(kMaxDays));
    const QStringList fields = line.split(u';');
    if (fields.size() < 3 || fields.size() > 4)
        fail(QStringLiteral("esperado \"dd/mm/aaaa; tipo; motivo\", e a comarca quando o dia é só dela."));
    CourtDay day;
    day.date = dateOf(fields.at(0));
    const auto kind = CourtDay::kindFromText(fields.at(1));
    if (!kind)
        fail(QStringLiteral(
                 "tipo \"%1\" desconhecido (use Sem expediente, Início tardio ou Encerramento antecipado).")
                 .arg(fields.at(1).trimmed().left(40)));
    day.kind = *kind;
    day.reason = checkedField(fields.at(2), QStringLiteral("o motivo"));
    if (fields.size() == 4)
        day.comarca = checkedField(fields.at(3), QStringLiteral("a comarca"));
    day.source = m_currentAct;
    day.origin = CourtDay::Origin::Act;
    const QPair<QDate, QString> key(day.date, foldedForComparison(day.comarca));
    if (const auto given = m_given.constFind(key); given != m_given.cend())
        fail(QStringLiteral("o dia %1 já foi dado na linha %2.")
                 .arg(day.date.toString(u"dd/MM/yyyy"))
                 .arg(*given));
    m_given.insert(key, m_line);
    m_act.days.append(day);
}

CourtAct Reader::finish() {
    if (m_act.court.isEmpty() || m_act.year == 0)
        throw AppError(QStringLiteral("Calendário \"%1\": faltam o Tribunal e o Ano.").arg(m_name));
    return m_act;
}

} // namespace

QString fileName(const QString& court, int year) {
    return QStringLiteral("%1-%2.txt").arg(court, QString::number(year));
}

CourtAct parse(const QByteArray& bytes, const QString& name) {
    if (bytes.size() > kMaxBytes)
        throw AppError(QStringLiteral("Calendário \"%1\": o arquivo é grande demais (o limite é %2 KB).")
                           .arg(name, QString::number(kMaxBytes / 1024)));
    if (bytes.contains('\0'))
        throw AppError(QStringLiteral("Calendário \"%1\": o arquivo não é de texto.").arg(name));
    const QStringList lines = TextFile::splitLines(TextFile::decodeEdited(bytes));
    Reader reader(name);
    for (qsizetype i = 0; i < lines.size(); ++i)
        reader.readLine(i + 1, lines.at(i));
    return reader.finish();
}

CourtAct read(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("Não foi possível abrir o calendário \"%1\": %2").arg(path, file.errorString()));
    // Read one byte beyond the limit: a file that grows, or a device, is refused as well.
    return parse(file.read(kMaxBytes + 1), name);
}

QByteArray encode(const CourtAct& act) {
    auto field = [](QString text) { return text.replace(u';', u',').simplified().left(kMaxFieldLength); };
    QStringList lines = {QStringLiteral("Tribunal: %1").arg(act.court),
                         QStringLiteral("Ano: %1").arg(act.year)};
    QString currentAct;
    for (const CourtDay& day : act.days) {
        const QString source =
            day.source.simplified().isEmpty() ? QStringLiteral("(ato não informado)") : day.source;
        if (lines.size() == 2 || source != currentAct) {
            currentAct = source;
            lines.append(QStringLiteral("Ato: %1").arg(currentAct.simplified()));
        }
        QString line =
            QStringLiteral("%1; %2; %3")
                .arg(day.date.toString(u"dd/MM/yyyy"), CourtDay::kindText(day.kind), field(day.reason));
        if (!day.comarca.isEmpty())
            line += QStringLiteral("; ") + field(day.comarca);
        lines.append(line);
    }
    return kUtf8Mark + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace CourtActFile
