#include "gazetteparser.h"

#include "common/apperror.h"
#include "publicationtext.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace GazetteParser {
namespace {

// The largest size of each field, in characters, before it is cleaned.
constexpr qsizetype kMaxName = 2000;
constexpr qsizetype kMaxShort = 200;
constexpr qsizetype kMaxLink = 4096;
constexpr qsizetype kMaxReason = 100000;
constexpr qsizetype kMaxDigits = 40;
constexpr qsizetype kUnifiedDigits = 20; // NNNNNNN-DD.AAAA.J.TR.OOOO
constexpr qsizetype kMaxMessage = 100000;
constexpr qsizetype kMaxPeople = 5000; // parties or lawyers of one communication
// The largest number a JSON number holds exactly.
constexpr double kMaxExact = 9007199254740992.0;

QString quoted(const QString& field) {
    return u'"' + field + u'"';
}

bool isDirectionControl(char16_t ch) {
    return (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069);
}

bool isControl(char16_t ch) {
    return (ch < 0x20 && ch != u'\t') || (ch >= 0x7F && ch <= 0x9F);
}

// A whole number held as a JSON number or as a text of digits; -1 when it is neither.
qint64 wholeNumber(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number >= 0 && number <= kMaxExact && std::floor(number) == number)
            return static_cast<qint64>(number);
        return -1;
    }
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty() || text.size() > 15)
            return -1;
        for (const QChar ch : text)
            if (ch < u'0' || ch > u'9')
                return -1;
        return text.toLongLong();
    }
    return -1;
}

// One item of an answer, read field by field; a field that is not what it must be throws
// with the item's place and the field's name.
class ItemReader {
  public:
    ItemReader(const QJsonObject& item, qsizetype index) : m_item(item), m_index(index) {}

    [[noreturn]] void fail(const QString& field, const QString& problem) const {
        QString where = QStringLiteral("comunicação %1 da resposta").arg(m_index + 1);
        if (m_id > 0)
            where += QStringLiteral(" (id %1)").arg(m_id);
        throw AppError(QStringLiteral("%1: o campo %2 %3.").arg(where, quoted(field), problem));
    }

    qint64 id() {
        const QJsonValue value = m_item.value(QLatin1String("id"));
        if (value.isUndefined() || value.isNull())
            fail(QStringLiteral("id"), QStringLiteral("falta"));
        const qint64 id = wholeNumber(value);
        if (id <= 0)
            fail(QStringLiteral("id"), QStringLiteral("não é um número inteiro positivo"));
        m_id = id;
        return id;
    }

    // A text field; absent or null is empty.
    QString raw(const QString& field, qsizetype maxSize, const QJsonObject* in = nullptr) const {
        const QJsonValue value = (in ? *in : m_item).value(field);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isString())
            fail(field, QStringLiteral("não é um texto"));
        QString text = value.toString();
        if (text.size() > maxSize)
            fail(field,
                 QStringLiteral("tem %1 caracteres, mais que os %2 admitidos").arg(text.size()).arg(maxSize));
        return text;
    }
    QString line(const QString& field, qsizetype maxSize, const QJsonObject* in = nullptr) const {
        return cleanLine(raw(field, maxSize, in));
    }

    // A text or a whole number, as a text (the OAB number comes either way).
    QString textOrNumber(const QString& field, qsizetype maxSize, const QJsonObject& in) const {
        const QJsonValue value = in.value(field);
        if (value.isDouble()) {
            const qint64 number = wholeNumber(value);
            if (number < 0)
                fail(field, QStringLiteral("não é um número inteiro"));
            return QString::number(number);
        }
        return raw(field, maxSize, &in);
    }

    QDate date(const QString& field) const {
        const QString text = raw(field, kMaxShort).trimmed();
        if (text.isEmpty())
            fail(field, QStringLiteral("falta"));
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        const bool tail =
            text.size() == 10 || (text.size() > 10 && (text.at(10) == u'T' || text.at(10) == u' '));
        if (!date.isValid() || !tail || date.year() < 1900 || date.year() > 2200)
            fail(field, QStringLiteral("não é uma data aaaa-mm-dd: %1").arg(cleanLine(text.left(40))));
        return date;
    }

    // true, false, 1, 0, "true", "false", "S", "N"; absent or null is `absent`.
    bool flag(const QString& field, bool absent) const {
        const QJsonValue value = m_item.value(field);
        if (value.isUndefined() || value.isNull())
            return absent;
        if (value.isBool())
            return value.toBool();
        if (value.isDouble() && (value.toDouble() == 0 || value.toDouble() == 1))
            return value.toDouble() == 1;
        if (value.isString()) {
            const QString text = value.toString().trimmed().toLower();
            if (text == u"true" || text == u"s" || text == u"sim" || text == u"1")
                return true;
            if (text == u"false" || text == u"n" || text == u"não" || text == u"nao" || text == u"0")
                return false;
        }
        fail(field, QStringLiteral("não é verdadeiro nem falso"));
    }

    // A list of objects; absent or null is empty.
    QJsonArray objects(const QString& field) const {
        const QJsonValue value = m_item.value(field);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isArray())
            fail(field, QStringLiteral("não é uma lista"));
        const QJsonArray list = value.toArray();
        if (list.size() > kMaxPeople)
            fail(field,
                 QStringLiteral("tem %1 nomes, mais que os %2 admitidos").arg(list.size()).arg(kMaxPeople));
        for (const QJsonValue& entry : list)
            if (!entry.isObject())
                fail(field, QStringLiteral("tem um elemento que não é um objeto"));
        return list;
    }

    const QJsonObject& item() const { return m_item; }

  private:
    const QJsonObject& m_item;
    qsizetype m_index;
    qint64 m_id = 0;
};

QString caseDigits(const ItemReader& reader) {
    const QString field = QStringLiteral("numero_processo");
    const QJsonValue value = reader.item().value(field);
    QString text;
    if (value.isDouble()) {
        // Digits beyond what a JSON number holds exactly would be a wrong case number. A
        // unified number's leading zeros, which a JSON number loses, are put back.
        const qint64 number = wholeNumber(value);
        if (number < 0)
            reader.fail(field, QStringLiteral("não é um número de processo"));
        text = QString::number(number);
        if (text.size() < kUnifiedDigits)
            text = text.rightJustified(kUnifiedDigits, u'0');
    } else {
        text = reader.raw(field, kMaxDigits);
    }
    QString digits;
    for (const QChar ch : text)
        if (ch >= u'0' && ch <= u'9')
            digits += ch;
    return digits;
}

QString safeLink(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

bool statusSaysCancelled(const QString& status) {
    const QString text = status.trimmed().toLower();
    return text == u"c" || text == u"cancelada" || text == u"cancelado" || text == u"cancelled" ||
           text == u"canceled";
}

Publication publicationOf(const QJsonObject& item, qsizetype index) {
    ItemReader reader(item, index);
    Publication publication;
    publication.id = reader.id();
    publication.hash = reader.line(QStringLiteral("hash"), kMaxShort);
    publication.availableOn = reader.date(QStringLiteral("data_disponibilizacao"));
    publication.court = reader.line(QStringLiteral("siglaTribunal"), kMaxShort);
    publication.kind = reader.line(QStringLiteral("tipoComunicacao"), kMaxShort);
    publication.organ = reader.line(QStringLiteral("nomeOrgao"), kMaxName);
    publication.text = cleanText(reader.raw(QStringLiteral("texto"), kMaxText));
    publication.caseDigits = caseDigits(reader);
    publication.caseNumber = reader.line(QStringLiteral("numeroprocessocommascara"), kMaxShort);
    if (publication.caseDigits.isEmpty()) {
        for (const QChar ch : publication.caseNumber)
            if (ch >= u'0' && ch <= u'9')
                publication.caseDigits += ch;
        if (publication.caseDigits.size() > kMaxDigits)
            reader.fail(QStringLiteral("numeroprocessocommascara"),
                        QStringLiteral("não é um número de processo"));
    }
    publication.className = reader.line(QStringLiteral("nomeClasse"), kMaxName);
    publication.link = safeLink(reader.raw(QStringLiteral("link"), kMaxLink));
    publication.cancelReason =
        cleanText(reader.raw(QStringLiteral("motivo_cancelamento"), kMaxReason)).trimmed();
    const bool active = reader.flag(QStringLiteral("ativo"), true);
    const QString status = reader.line(QStringLiteral("status"), kMaxShort);
    publication.cancelled = !active || statusSaysCancelled(status) || !publication.cancelReason.isEmpty();
    if (publication.cancelled && publication.cancelReason.isEmpty())
        publication.cancelReason = PublicationText::readable(publication.text).trimmed();

    for (const QJsonValue& entry : reader.objects(QStringLiteral("destinatarios"))) {
        const QJsonObject recipient = entry.toObject();
        publication.recipients.append({reader.line(QStringLiteral("nome"), kMaxName, &recipient),
                                       reader.line(QStringLiteral("polo"), kMaxShort, &recipient)});
    }
    for (const QJsonValue& entry : reader.objects(QStringLiteral("destinatarioadvogados"))) {
        const QJsonValue lawyerValue = entry.toObject().value(QLatin1String("advogado"));
        if (lawyerValue.isUndefined() || lawyerValue.isNull())
            continue;
        if (!lawyerValue.isObject())
            reader.fail(QStringLiteral("advogado"), QStringLiteral("não é um objeto"));
        const QJsonObject lawyer = lawyerValue.toObject();
        const QString number = reader.textOrNumber(QStringLiteral("numero_oab"), kMaxShort, lawyer);
        const QString state = reader.raw(QStringLiteral("uf_oab"), kMaxShort, &lawyer);
        publication.lawyers.append(
            {reader.line(QStringLiteral("nome"), kMaxName, &lawyer), OabRegistration::from(number, state)});
    }
    return publication;
}

QJsonObject answerObject(const QByteArray& body, qint64 maxBytes) {
    if (body.size() > maxBytes)
        throw AppError(QStringLiteral("a resposta tem %1 bytes, mais que os %2 admitidos.")
                           .arg(body.size())
                           .arg(maxBytes));
    if (body.trimmed().isEmpty())
        throw AppError(QStringLiteral("a resposta veio vazia."));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("a resposta não é JSON válido (%1, no byte %2).")
                           .arg(error.errorString())
                           .arg(error.offset));
    if (!document.isObject())
        throw AppError(QStringLiteral("a resposta não é um objeto JSON."));
    return document.object();
}

bool statusSaysFailure(const QString& status) {
    const QString text = status.trimmed().toLower();
    return text == u"error" || text == u"erro" || text == u"fail" || text == u"failure" || text == u"falha";
}

} // namespace

Answer parse(const QByteArray& body, const Limits& limits) {
    const QJsonObject answer = answerObject(body, limits.maxBytes);
    const QJsonValue status = answer.value(QLatin1String("status"));
    if (!status.isUndefined() && !status.isNull() && !status.isString())
        throw AppError(QStringLiteral("o campo \"status\" da resposta não é um texto."));
    if (statusSaysFailure(status.toString())) {
        const QString message = messageOf(body);
        throw AppError(message.isEmpty() ? QStringLiteral("o DJEN informou uma falha sem dizer qual.")
                                         : QStringLiteral("o DJEN informou: %1").arg(message));
    }

    Answer result;
    const QJsonValue count = answer.value(QLatin1String("count"));
    if (!count.isUndefined() && !count.isNull()) {
        result.count = wholeNumber(count);
        if (result.count < 0 || result.count > kMaxCount)
            throw AppError(QStringLiteral("o campo \"count\" da resposta não é um total admissível."));
    }

    const QJsonValue items = answer.value(QLatin1String("items"));
    if (!items.isArray())
        throw AppError(items.isUndefined()
                           ? QStringLiteral("a resposta não traz a lista \"items\".")
                           : QStringLiteral("o campo \"items\" da resposta não é uma lista."));
    const QJsonArray list = items.toArray();
    if (list.size() > limits.maxItems)
        throw AppError(QStringLiteral("a resposta traz %1 comunicações, mais que as %2 admitidas.")
                           .arg(list.size())
                           .arg(limits.maxItems));
    result.items.reserve(list.size());
    for (qsizetype index = 0; index < list.size(); ++index) {
        const QJsonValue item = list.at(index);
        if (!item.isObject())
            throw AppError(QStringLiteral("a comunicação %1 da resposta não é um objeto.").arg(index + 1));
        result.items.append(publicationOf(item.toObject(), index));
    }
    return result;
}

QString messageOf(const QByteArray& body) {
    if (body.size() > kMaxMessage)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue message = document.object().value(QLatin1String("message"));
    if (!message.isString() || message.toString().size() > kMaxMessage)
        return {};
    return cleanLine(message.toString()).left(1000);
}

QString cleanText(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch == u'\r' || ch == u'\n') {
            const char16_t pair = ch == u'\r' ? u'\n' : u'\r';
            if (i + 1 < size && text.at(i + 1).unicode() == pair)
                ++i;
            clean += u'\n';
        } else if (QChar::isHighSurrogate(ch)) {
            if (i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                clean += text.at(i);
                clean += text.at(++i);
            } else {
                clean += QChar::ReplacementCharacter;
            }
        } else if (QChar::isLowSurrogate(ch)) {
            clean += QChar::ReplacementCharacter;
        } else if (!isControl(ch) && !isDirectionControl(ch)) {
            clean += QChar(ch);
        }
    }
    return clean;
}

QString cleanLine(const QString& text) {
    QString line = cleanText(text);
    for (QChar& ch : line)
        if (ch == u'\n' || ch == u'\t')
            ch = u' ';
    return line.simplified();
}

} // namespace GazetteParser

PublicationCollector::PublicationCollector(QList<OfficeLawyer> office) : m_office(std::move(office)) {}

PublicationCollector::Outcome PublicationCollector::add(Publication publication) {
    publication.officeLawyers = officeRegistrationsIn(publication.lawyers, m_office);
    publication.setAside = SetAside::No;
    if (publication.officeLawyers.isEmpty())
        publication.setAside = setAsideOf(publication.lawyers);
    qsizetype kept = m_byId.value(publication.id, -1);
    if (kept < 0 && !publication.hash.isEmpty())
        kept = m_byHash.value(publication.hash, -1);
    if (kept >= 0) {
        Publication& first = m_kept[kept];
        // A communication cancelled between two pages is cancelled.
        if (publication.cancelled && !first.cancelled && publication.id == first.id) {
            m_textCharacters += publication.text.size() - first.text.size();
            if (!publication.hash.isEmpty())
                m_byHash.insert(publication.hash, kept);
            first = std::move(publication);
        }
        ++m_counts.repeated;
        return Outcome::Repeated;
    }
    if (m_kept.size() >= kMaxPublications || m_textCharacters + publication.text.size() > kMaxTextCharacters)
        throw AppError(QStringLiteral("o período escolhido tem mais comunicações do que uma busca guarda "
                                      "(%1 já lidas); escolha um período menor.")
                           .arg(m_kept.size()));
    const SetAside setAside = publication.setAside;
    m_textCharacters += publication.text.size();
    m_byId.insert(publication.id, m_kept.size());
    if (!publication.hash.isEmpty())
        m_byHash.insert(publication.hash, m_kept.size());
    m_kept.append(std::move(publication));
    switch (setAside) {
    case SetAside::No:
        ++m_counts.office;
        return Outcome::Kept;
    case SetAside::NamesNoLawyer:
        ++m_counts.namesNoLawyer;
        break;
    case SetAside::OtherLawyers:
        ++m_counts.otherLawyers;
        break;
    }
    return Outcome::SetAside;
}

QList<Publication> PublicationCollector::take() {
    m_byId.clear();
    m_byHash.clear();
    m_textCharacters = 0;
    return std::exchange(m_kept, {});
}

namespace GazetteImport {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

// The JSON a browser's page shows inside <pre>, its entities decoded.
QByteArray textOfPre(const QByteArray& page) {
    const qsizetype open = page.indexOf("<pre");
    const qsizetype start = open < 0 ? -1 : page.indexOf('>', open);
    const qsizetype end = start < 0 ? -1 : page.indexOf("</pre>", start);
    if (end < 0)
        return page;
    QByteArray text = page.mid(start + 1, end - start - 1);
    text.replace("&quot;", "\"").replace("&#34;", "\"").replace("&#39;", "'").replace("&lt;", "<");
    text.replace("&gt;", ">").replace("&amp;", "&");
    return text;
}

// The bytes of the JSON in a saved file: without a byte-order mark, UTF-16 made UTF-8, and a
// page's <pre> taken out.
QByteArray jsonIn(const QByteArray& bytes) {
    QByteArray json = bytes;
    if (json.startsWith(kUtf8Bom)) {
        json.remove(0, kUtf8Bom.size());
    } else if (json.startsWith("\xFF\xFE") || json.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(json.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                           : QStringConverter::Utf16BE);
        json = QString(decoder.decode(QByteArrayView(json).sliced(2))).toUtf8();
    }
    if (json.trimmed().startsWith('<'))
        json = textOfPre(json);
    return json;
}

} // namespace

Result parse(const QByteArray& bytes, const QString& fileName, const QList<OfficeLawyer>& office) {
    try {
        if (bytes.size() > GazetteParser::kSavedPage.maxBytes)
            throw AppError(QStringLiteral("o arquivo tem %1 bytes, mais que os %2 admitidos.")
                               .arg(bytes.size())
                               .arg(GazetteParser::kSavedPage.maxBytes));
        GazetteParser::Answer answer = GazetteParser::parse(jsonIn(bytes), GazetteParser::kSavedPage);
        PublicationCollector collector(office);
        for (Publication& publication : answer.items)
            collector.add(std::move(publication));
        const ReceivedCounts counts = collector.counts();
        return {collector.take(), counts};
    } catch (const AppError& error) {
        throw AppError(QStringLiteral("O arquivo \"%1\" não é uma lista de comunicações do DJEN que o "
                                      "Velmora possa ler.\n%2")
                           .arg(fileName, error.message()));
    }
}

Result read(const QString& path, const QList<OfficeLawyer>& office) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("O arquivo \"%1\" não pôde ser aberto.\n%2").arg(name, file.errorString()));
    if (file.size() > GazetteParser::kSavedPage.maxBytes)
        return parse(file.read(GazetteParser::kSavedPage.maxBytes + 1), name, office);
    return parse(file.readAll(), name, office);
}

} // namespace GazetteImport
