#include "testgazette.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The number's digits without leading zeros: how the gazette compares a query with its items.
QString digitsOf(const QString& number) {
    QString digits;
    for (const QChar ch : number)
        if (ch.isDigit() && !(digits.isEmpty() && ch == u'0'))
            digits += ch;
    return digits;
}

// The state's letters written in front of a number, when there are.
QString statePrefixOf(const QString& number) {
    const QString trimmed = number.trimmed().toUpper();
    return trimmed.size() > 2 && trimmed.at(0).isLetter() && trimmed.at(1).isLetter() ? trimmed.left(2)
                                                                                      : QString();
}

bool namesLawyer(const QJsonObject& item, const QString& number, const QString& state,
                 TestGazette::Filter filter) {
    if (filter == TestGazette::Filter::None)
        return true;
    for (const QJsonValue& entry : item.value(QLatin1String("destinatarioadvogados")).toArray()) {
        const QJsonObject lawyer = entry.toObject().value(QLatin1String("advogado")).toObject();
        const QJsonValue oab = lawyer.value(QLatin1String("numero_oab"));
        const QString itsNumber = oab.isDouble() ? QString::number(oab.toInteger()) : oab.toString();
        QString itsState = statePrefixOf(itsNumber);
        if (itsState.isEmpty())
            itsState = lawyer.value(QLatin1String("uf_oab")).toString().trimmed().toUpper();
        if (digitsOf(itsNumber) == digitsOf(number) &&
            (filter == TestGazette::Filter::NumberOnly || itsState == state))
            return true;
    }
    return false;
}

// What the gazette's content network answers a country it does not serve.
const QByteArray kRefusedCountry =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
    "\"http://www.w3.org/TR/html4/loose.dtd\">\n<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" "
    "CONTENT=\"text/html; charset=iso-8859-1\">\n<TITLE>ERROR: The request could not be satisfied</TITLE>\n"
    "</HEAD><BODY>\n<H1>403 ERROR</H1>\n<H2>The request could not be satisfied.</H2>\n<HR noshade "
    "size=\"1px\">\n"
    "The Amazon CloudFront distribution is configured to block access from your country.\n</BODY></HTML>";

} // namespace

TestGazette::TestGazette(Transport transport)
    : m_service([this](const TestWebService::Request& request) { return answer(request); }, transport) {}

QList<QUrlQuery> TestGazette::requests() const {
    QList<QUrlQuery> queries;
    for (const TestWebService::Request& request : m_service.requests())
        queries << QUrlQuery(request.url);
    return queries;
}

QJsonArray TestGazette::itemsIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("items")).toArray();
}

TestWebService::Response TestGazette::answer(const TestWebService::Request& request) {
    using Response = TestWebService::Response;
    if (request.method != "GET")
        return TestWebService::answer(405, {});
    const QUrlQuery query(request.url);
    if (request.url.path() != u"/api/v1/comunicacao")
        return TestWebService::answer(404, R"({"status":"error","message":"Not Found"})");
    const Fault fault = m_faults.isEmpty() ? Fault{Fault::Kind::Normal} : m_faults.takeFirst();
    switch (fault.kind) {
    case Fault::Kind::Normal:
        break;
    case Fault::Kind::TooManyRequests:
        return TestWebService::answer(429, R"({"status":"error","message":"Too Many Requests"})",
                                      fault.text.isEmpty() ? QByteArray()
                                                           : "Retry-After: " + fault.text + "\r\n");
    case Fault::Kind::ServerError:
        return TestWebService::answer(
            500,
            R"({"status":"error","message":"O sistema está muito ocupado. Tente novamente mais tarde."})");
    case Fault::Kind::Status: {
        const int status = fault.text.toInt();
        return TestWebService::answer(status, status == 403 ? kRefusedCountry
                                                            : R"({"status":"error","message":"Erro"})");
    }
    case Fault::Kind::Unprocessable:
        return TestWebService::answer(
            422, R"({"status":"error","message":"O campo numeroOab deve ser numérico."})");
    case Fault::Kind::Truncated:
        return {Response::Kind::Truncated, 200, page(query)};
    case Fault::Kind::Cut:
        return {Response::Kind::Cut};
    case Fault::Kind::Silent:
        return {Response::Kind::Silent};
    case Fault::Kind::Answer:
        return TestWebService::answer(200, fault.text);
    case Fault::Kind::Huge:
        return {Response::Kind::Huge, 200, "{\"count\":1,\"items\":["};
    case Fault::Kind::Raw:
        return {Response::Kind::Unannounced, 200, fault.text};
    }
    return TestWebService::answer(200, page(query));
}

QByteArray TestGazette::page(const QUrlQuery& query) const {
    const QString number = query.queryItemValue(QStringLiteral("numeroOab"));
    const QString state = query.queryItemValue(QStringLiteral("ufOab"));
    const QDate from =
        QDate::fromString(query.queryItemValue(QStringLiteral("dataDisponibilizacaoInicio")), Qt::ISODate);
    const QDate to =
        QDate::fromString(query.queryItemValue(QStringLiteral("dataDisponibilizacaoFim")), Qt::ISODate);
    QJsonArray found;
    for (const QJsonValue& value : m_items) {
        const QJsonObject item = value.toObject();
        const QDate day = QDate::fromString(
            item.value(QLatin1String("data_disponibilizacao")).toString().left(10), Qt::ISODate);
        if ((!day.isValid() || (day >= from && day <= to)) && namesLawyer(item, number, state, m_filter))
            found.append(item);
    }
    const qsizetype asked = std::max(1, query.queryItemValue(QStringLiteral("itensPorPagina")).toInt());
    const qsizetype size = m_pageSize > 0 ? m_pageSize : asked;
    const qsizetype step = m_repeat && size > 1 ? size - 1 : size;
    const qsizetype pageNumber = std::max(1, query.queryItemValue(QStringLiteral("pagina")).toInt());
    QJsonArray items;
    for (qsizetype at = (pageNumber - 1) * step; at < found.size() && items.size() < size; ++at)
        items.append(found.at(at));
    QJsonObject answer{{QStringLiteral("status"), QStringLiteral("success")},
                       {QStringLiteral("message"), QStringLiteral("Consulta realizada com sucesso")},
                       {QStringLiteral("count"), m_announcedCount >= 0 ? m_announcedCount : found.size()},
                       {QStringLiteral("items"), items}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}
