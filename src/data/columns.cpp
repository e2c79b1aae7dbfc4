#include "columns.h"

#include <array>

namespace Columns {

namespace {

Column text(const char* name, int width) {
    return {QString::fromUtf8(name), Kind::Text, width};
}

// What an office types into each kind of field, with room to spare: a name, a lawyer or a
// court division of 100 characters, an address of 150, a case number of 30 (the unified
// number written in full is 25). The base keeps every text whole whatever its length (its
// columns are TEXT), so these are the edits' typing limits only: older bases and files
// holding longer values keep them.
constexpr int kName = 100;
constexpr int kAddress = 150;
constexpr int kPlace = 80;
constexpr int kState = 30;
constexpr int kPostalCode = 15;
constexpr int kPhone = 30;
constexpr int kDocument = 30;
constexpr int kCaseNumber = 30;
constexpr int kEmail = 120;

const std::array<Column, 37>& table() {
    static const std::array<Column, 37> columns = {
        Column{kCodigo, Kind::Number, 0},
        text("AGE_NOME", kName),
        text("AGE_ENDERECO", kAddress),
        text("AGE_BAIRRO", kPlace),
        text("AGE_CIDADE", kPlace),
        text("AGE_UF", kState),
        text("AGE_CEP", kPostalCode),
        text("AGE_TEL", kPhone),
        text("AGE_CEL", kPhone),
        text("AGE_RG", kDocument),
        text("AGE_CIC", kDocument),
        text("AGE_ESTCIVIL", kPlace),
        text("AGE_ADV", kName),
        text("AGE_PROC", kCaseNumber),
        text("AGE_VARA", kName),
        text("AGE_ACAO", kName),
        Column{QStringLiteral("AGE_DATAPROC"), Kind::Date, 10},
        Column{QStringLiteral("AGE_DTAPET"), Kind::Date, 10},
        Column{QStringLiteral("AGE_DTAAUDIENCIA"), Kind::Date, 10},
        Column{QStringLiteral("AGE_HORAAUDIENCIA"), Kind::Time, 5},
        text("AGE_PCONT", kName),
        text("AGE_ADVCONT", kName),
        text("AGE_TELPCONT", kPhone),
        Column{QStringLiteral("AGE_ANOTACOES"), Kind::LongText, 0},
        text("AGE_ENDERECOpc", kAddress),
        text("AGE_BAIRROpc", kPlace),
        text("AGE_CIDADEpc", kPlace),
        text("AGE_UFpc", kState),
        text("AGE_CEPpc", kPostalCode),
        text("AGE_CELpc", kPhone),
        text("AGE_RGpc", kDocument),
        text("AGE_CICpc", kDocument),
        text("AGE_ESTCIVILpc", kPlace),
        text("AGE_EMAIL", kEmail),
        Column{QStringLiteral("AGE_ANOTACOESpro"), Kind::LongText, 0},
        Column{QStringLiteral("AGE_ANOTACOESaud"), Kind::LongText, 0},
        Column{QStringLiteral("AGE_ANOTACOESpc"), Kind::LongText, 0},
    };
    return columns;
}

} // namespace

std::span<const Column> all() {
    return table();
}

int count() {
    return static_cast<int>(table().size());
}

int indexOf(const QString& name) {
    const auto& columns = table();
    for (int i = 0; i < count(); ++i) {
        if (columns[i].name == name)
            return i;
    }
    return -1;
}

const Column& at(int index) {
    return table().at(index);
}

bool hasSearchKey(const Column& column) {
    return listedColumns().contains(column.name);
}

QString searchKeyName(const QString& column) {
    return QStringLiteral("k_") + column;
}

QString dateKeyName(const QString& column) {
    return QStringLiteral("d_") + column;
}

const QStringList& digitsKeyColumns() {
    static const QStringList columns = {QStringLiteral("AGE_PROC"), QStringLiteral("AGE_CIC")};
    return columns;
}

bool hasDigitsKey(const QString& column) {
    return digitsKeyColumns().contains(column);
}

QString digitsKeyName(const QString& column) {
    return QStringLiteral("n_") + column;
}

const QStringList& listedColumns() {
    static const QStringList columns = {
        QStringLiteral("AGE_NOME"),
        QStringLiteral("AGE_ENDERECO"),
        QStringLiteral("AGE_BAIRRO"),
        QStringLiteral("AGE_CIDADE"),
        QStringLiteral("AGE_UF"),
        QStringLiteral("AGE_CEP"),
        QStringLiteral("AGE_TEL"),
        QStringLiteral("AGE_CEL"),
        QStringLiteral("AGE_RG"),
        QStringLiteral("AGE_CIC"),
        QStringLiteral("AGE_ESTCIVIL"),
        QStringLiteral("AGE_ADV"),
        QStringLiteral("AGE_PROC"),
        QStringLiteral("AGE_VARA"),
        QStringLiteral("AGE_ACAO"),
        QStringLiteral("AGE_DATAPROC"),
        QStringLiteral("AGE_DTAPET"),
        QStringLiteral("AGE_DTAAUDIENCIA"),
        QStringLiteral("AGE_HORAAUDIENCIA"),
        QStringLiteral("AGE_PCONT"),
        QStringLiteral("AGE_ADVCONT"),
        QStringLiteral("AGE_TELPCONT"),
    };
    return columns;
}

QString quoted(const QString& name) {
    QString inner = name;
    return u'"' + inner.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace Columns
