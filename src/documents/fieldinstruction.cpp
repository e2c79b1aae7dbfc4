#include "fieldinstruction.h"

#include <QList>

namespace FieldInstruction {
namespace {

struct Token {
    QString text;
    bool quoted = false;
};

Token quotedAt(QStringView code, qsizetype& at) {
    Token token{{}, true};
    for (++at; at < code.size() && code[at] != u'"'; ++at) {
        if (code[at] == u'\\' && at + 1 < code.size() && (code[at + 1] == u'\\' || code[at + 1] == u'"'))
            ++at;
        token.text += code[at];
    }
    ++at; // the closing quote, if there
    return token;
}

QList<Token> tokensOf(QStringView code) {
    QList<Token> tokens;
    qsizetype at = 0;
    while (at < code.size()) {
        if (code[at].isSpace()) {
            ++at;
        } else if (code[at] == u'"') {
            tokens.append(quotedAt(code, at));
        } else {
            const qsizetype start = at;
            while (at < code.size() && !code[at].isSpace() && code[at] != u'"')
                ++at;
            tokens.append({code.mid(start, at - start).toString(), false});
        }
    }
    return tokens;
}

bool isSwitch(const Token& token, QStringView name) {
    return !token.quoted && token.text.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<Hyperlink> hyperlink(QStringView instruction) {
    const QList<Token> tokens = tokensOf(instruction);
    if (tokens.isEmpty() || tokens.first().quoted ||
        tokens.first().text.compare(QStringLiteral("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    Hyperlink link;
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const QString next = i + 1 < tokens.size() ? tokens[i + 1].text : QString();
        if (isSwitch(token, u"\\l")) {
            link.anchor = next;
            ++i;
        } else if (isSwitch(token, u"\\o")) {
            link.tooltip = next;
            ++i;
        } else if (isSwitch(token, u"\\t")) {
            link.frame = next;
            ++i;
        } else if (isSwitch(token, u"\\n")) {
            link.frame = QStringLiteral("_blank");
        } else if (isSwitch(token, u"\\*")) {
            ++i; // a format, such as MERGEFORMAT
        } else if (token.quoted || !token.text.startsWith(u'\\')) {
            if (link.address.isEmpty())
                link.address = token.text;
        }
    }
    if (link.address.isEmpty() && link.anchor.isEmpty())
        return std::nullopt;
    return link;
}

} // namespace FieldInstruction
