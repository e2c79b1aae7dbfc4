#include "movement.h"

#include <QCryptographicHash>
#include <QSet>
#include <QTimeZone>

namespace {

// Codes of the CNJ's table of movements (TPU) that usually open a deadline for a party.
//  - the court's communications: 12265 "Expedida/certificada" (an electronic intimation or
//    citation sent), 1061 "Disponibilização no Diário da Justiça Eletrônico", 92 "Publicação";
//  - judgments: 219 "Procedência", 220 "Improcedência", 221 "Procedência em Parte",
//    237 "Provimento", 238 "Provimento em Parte", 239 "Não-Provimento";
//  - dispatches: 11010 "Mero expediente".
const QSet<qint64>& intimationCodes() {
    static const QSet<qint64> codes{12265, 1061, 92};
    return codes;
}
const QSet<qint64>& judgmentCodes() {
    static const QSet<qint64> codes{219, 220, 221, 237, 238, 239};
    return codes;
}
const QSet<qint64>& dispatchCodes() {
    static const QSet<qint64> codes{11010};
    return codes;
}

QString folded(const QString& text) {
    QString plain;
    for (const QChar ch : text.normalized(QString::NormalizationForm_D))
        if (ch.category() != QChar::Mark_NonSpacing)
            plain += ch.toLower();
    return plain;
}

bool namesWord(const QString& text, const QStringList& beginnings) {
    const QString plain = folded(text);
    for (const QString& beginning : beginnings) {
        for (qsizetype at = plain.indexOf(beginning); at >= 0; at = plain.indexOf(beginning, at + 1))
            if (at == 0 || !plain.at(at - 1).isLetter())
                return true;
    }
    return false;
}

} // namespace

QString Movement::shownName() const {
    return name.isEmpty() ? QStringLiteral("Movimento %1").arg(code) : name;
}

QDateTime Movement::inBrasilia(const QDateTime& when) {
    static const QTimeZone brasilia(QByteArrayLiteral("America/Sao_Paulo"));
    return when.toTimeZone(brasilia);
}

QString Movement::shownTime(const QDateTime& when) {
    return inBrasilia(when).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString Movement::storedTime(const QDateTime& when) {
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QString Movement::key() const {
    const QString text = QStringList{court,
                                     instance,
                                     QString::number(code),
                                     storedTime(when),
                                     name,
                                     complements.join(u'\x1f'),
                                     QString::number(occurrence)}
                             .join(u'\x1e');
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

DeadlineHint Movement::hintOf(qint64 code, const QString& name, const QStringList& complements) {
    const QString words = name + u' ' + complements.join(u' ');
    if (namesWord(words, {QStringLiteral("cita")}))
        return DeadlineHint::Citation;
    if (intimationCodes().contains(code) || namesWord(words, {QStringLiteral("intima")}))
        return DeadlineHint::Intimation;
    if (judgmentCodes().contains(code) ||
        namesWord(name, {QStringLiteral("julgad"), QStringLiteral("julgament"), QStringLiteral("sentenca"),
                         QStringLiteral("acordao"), QStringLiteral("procedencia"),
                         QStringLiteral("improcedencia")}))
        return DeadlineHint::Judgment;
    if (dispatchCodes().contains(code) || namesWord(name, {QStringLiteral("despacho")}))
        return DeadlineHint::Dispatch;
    return DeadlineHint::None;
}

QString Movement::hintName(DeadlineHint hint) {
    switch (hint) {
    case DeadlineHint::Intimation:
        return QStringLiteral("Intimação");
    case DeadlineHint::Citation:
        return QStringLiteral("Citação");
    case DeadlineHint::Judgment:
        return QStringLiteral("Julgamento");
    case DeadlineHint::Dispatch:
        return QStringLiteral("Despacho");
    case DeadlineHint::None:
        break;
    }
    return {};
}
