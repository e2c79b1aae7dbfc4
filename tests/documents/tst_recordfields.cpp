// The fields of a record as a template names them: by the title the register shows (the
// office's own title, its colon left out) and by the default title; the opposing party's with
// " (parte contrária)"; the annotation blocks by their page, "Anotações" alone the client's;
// case numbers and CPFs as the register writes them; the office's own fields. A letter filled
// from a whole record through them.

#include "documentfixtures.h"

#include "data/columns.h"
#include "documents/documentfields.h"
#include "documents/documenttemplate.h"
#include "documents/recordfields.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The office renamed the client's name, the case number and the opposing party's name.
QString officeTitles(const QString& labelId) {
    static const QMap<QString, QString> renamed = {
        {QStringLiteral("Label000"), QStringLiteral("Cliente")},
        {QStringLiteral("Label014"), QStringLiteral("Processo nº:")},
        {QStringLiteral("Label024"), QStringLiteral("Réu")}};
    return renamed.value(labelId, TitleCatalogue::byId(labelId)->defaultTitle);
}

QString defaultTitles(const QString& labelId) {
    return TitleCatalogue::byId(labelId)->defaultTitle;
}

// A record as the fields read it: the columns given, the others empty.
QStringList record(const RecordFields& fields, const QMap<QString, QString>& texts) {
    QStringList values;
    for (const int column : fields.columns())
        values.append(texts.value(Columns::at(column).name));
    return values;
}

QString filled(const DocumentFields::Values& values, const QString& field) {
    const QString* text = values.find(DocumentFields::key(field));
    return text ? *text : QStringLiteral("(campo desconhecido)");
}

} // namespace

class TestRecordFields : public QObject {
    Q_OBJECT

  private slots:
    // Every field of a record once, the office's own fields at the end.
    void everyFieldOnce() {
        const RecordFields fields(defaultTitles);
        const QList<DocumentFields::Field>& listed = fields.catalogue().fields();
        QCOMPARE(listed.size(), 37 + 3);
        QStringList columns;
        for (const DocumentFields::Field& field : listed)
            if (!field.column.isEmpty())
                columns.append(field.column);
        columns.sort();
        QStringList all;
        for (const Columns::Column& column : Columns::all())
            all.append(column.name);
        all.sort();
        QCOMPARE(columns, all);
        QCOMPARE(listed.last().title, DocumentFields::kOfficeCity);
        QCOMPARE(listed.first().group, QStringLiteral("Autor"));
    }

    void titles_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::newRow("the office's title") << "Cliente"
                                            << "AGE_NOME";
        QTest::newRow("the default title, still") << "Nome"
                                                  << "AGE_NOME";
        QTest::newRow("renamed, colon left out") << "processo nº"
                                                 << "AGE_PROC";
        QTest::newRow("default, colon left out") << "Nº do Processo"
                                                 << "AGE_PROC";
        QTest::newRow("spelled out") << "Número do Processo"
                                     << "AGE_PROC";
        QTest::newRow("opposing party renamed") << "Réu (parte contrária)"
                                                << "AGE_PCONT";
        QTest::newRow("opposing party by default") << "Nome (parte contrária)"
                                                   << "AGE_PCONT";
        QTest::newRow("opposing party's CPF") << "CPF (parte contrária)"
                                              << "AGE_CICpc";
        QTest::newRow("client's CPF") << "CPF"
                                      << "AGE_CIC";
        QTest::newRow("client's notes") << "Anotações"
                                        << "AGE_ANOTACOES";
        QTest::newRow("client's notes, by page") << "Anotações do autor"
                                                 << "AGE_ANOTACOES";
        QTest::newRow("hearing's notes") << "Anotações da audiência"
                                         << "AGE_ANOTACOESaud";
        QTest::newRow("opposing party's notes") << "Anotações da parte contrária"
                                                << "AGE_ANOTACOESpc";
        QTest::newRow("hearing") << "Data da Audiência"
                                 << "AGE_DTAAUDIENCIA";
        QTest::newRow("record number") << "Código"
                                       << "Código";
        QTest::newRow("the office's city") << "Cidade do escritório"
                                           << "";
        QTest::newRow("unknown") << "Nome do cliente"
                                 << "-";
        QTest::newRow("a page's notes need the page") << "Anotações do réu"
                                                      << "-";
    }
    void titles() {
        QFETCH(QString, typed);
        QFETCH(QString, column);
        const RecordFields fields(officeTitles);
        const int index = fields.catalogue().indexOf(typed);
        QCOMPARE(index < 0 ? QStringLiteral("-") : fields.catalogue().fields()[index].column, column);
    }

    // The window lists each field under the office's title, the default one beside it.
    void listedUnderTheOfficesTitle() {
        const RecordFields fields(officeTitles);
        const DocumentFields::Field& name = fields.catalogue().fields()[fields.catalogue().indexOf(u"Nome")];
        QCOMPARE(name.title, QStringLiteral("Cliente"));
        QCOMPARE(name.otherTitles, QStringList{"Nome"});
        const DocumentFields::Field& number =
            fields.catalogue().fields()[fields.catalogue().indexOf(u"Número do Processo")];
        QCOMPARE(number.title, QStringLiteral("Processo nº"));
        QCOMPARE(number.otherTitles, QStringList({"Nº do Processo", "Número do Processo"}));
        const DocumentFields::Field& opposing =
            fields.catalogue().fields()[fields.catalogue().indexOf(u"Réu (parte contrária)")];
        QCOMPARE(opposing.group, QStringLiteral("Parte Contrária"));
        QCOMPARE(opposing.otherTitles, QStringList{"Nome (parte contrária)"});
    }

    void numbersAsTheRegisterWritesThem_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("CPF, digits only") << "AGE_CIC"
                                          << "12345678909"
                                          << "CPF"
                                          << "123.456.789-09";
        QTest::newRow("CPF, check digits wrong") << "AGE_CIC"
                                                 << "12345678900"
                                                 << "CPF"
                                                 << "12345678900";
        QTest::newRow("opposing party's CNPJ") << "AGE_CICpc"
                                               << "11222333000181"
                                               << "CPF (parte contrária)"
                                               << "11.222.333/0001-81";
        QTest::newRow("unified case number") << "AGE_PROC"
                                             << "00012340320268260100"
                                             << "Número do Processo"
                                             << "0001234-03.2026.8.26.0100";
        QTest::newRow("old case number") << "AGE_PROC"
                                         << "583.00.2001.123456-7"
                                         << "Número do Processo"
                                         << "583.00.2001.123456-7";
        QTest::newRow("RG, no check") << "AGE_RG"
                                      << "123456789"
                                      << "RG"
                                      << "123456789";
    }
    void numbersAsTheRegisterWritesThem() {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(QString, written);
        const RecordFields fields(defaultTitles);
        QCOMPARE(filled(fields.values(record(fields, {{column, stored}}), {}), field), written);
    }

    // A letter naming a field of every kind, filled from a whole record.
    void letterFromARecord() {
        const RecordFields fields(officeTitles);
        const QStringList values = record(fields, {{"Código", "42"},
                                                   {"AGE_NOME", "Maria & Filhos <Ltda>"},
                                                   {"AGE_CIC", "12345678909"},
                                                   {"AGE_PCONT", "Banco Grande S.A."},
                                                   {"AGE_ANOTACOES", "Primeira linha\r\nSegunda linha"},
                                                   {"AGE_ANOTACOESpro", "do processo"},
                                                   {"AGE_DTAAUDIENCIA", "15/03/2027"}});
        QCOMPARE(fields.name(values), QStringLiteral("Maria & Filhos <Ltda>"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Carta.htm"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><head><meta charset=\"utf-8\"></head><body>"
                   "<p>{{Cidade do escritório}}, {{Hoje por extenso}} ({{Hoje}})</p>"
                   "<p>{{Cliente}}, CPF {{CPF}}, nº {{Código}}, contra {{Réu (parte contrária)}}</p>"
                   "<p>{{Anotações}}</p><p>{{Anotações do processo}}</p><p>Audiência: {{Data da "
                   "Audiência}}</p><p>{{Vara}}</p></body></html>");
        file.close();
        const DocumentTemplate letter(path);
        QCOMPARE(fields.unknownIn(letter), QStringList());
        const QString html = QString::fromUtf8(letter.fill(fields.values(
            values, DocumentFields::officeTexts(QDate(2026, 12, 11), QStringLiteral("Campinas")))));
        for (const char* expected :
             {"<p>Campinas, 11 de dezembro de 2026 (11/12/2026)</p>",
              "<p>Maria &amp; Filhos &lt;Ltda&gt;, CPF 123.456.789-09, nº 42, contra Banco Grande S.A.</p>",
              "<p>Primeira linha<br>Segunda linha</p>", "<p>do processo</p>", "<p>Audiência: 15/03/2027</p>",
              "<p></p>"})
            QVERIFY2(html.contains(QString::fromUtf8(expected)), qPrintable(html));
    }
};

QTEST_GUILESS_MAIN(TestRecordFields)
#include "tst_recordfields.moc"
