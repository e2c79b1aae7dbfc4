#include "benchdocuments.h"

#include "benchsteps.h"
#include "common/folders.h"
#include "data/connection.h"
#include "data/recordreader.h"
#include "data/sharedtable.h"
#include "documents/documentfields.h"
#include "documents/documentrun.h"
#include "documents/documenttemplate.h"
#include "documents/pdfconverter.h"
#include "documents/recordfields.h"
#include "titles/titlecatalogue.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <sys/resource.h>

namespace Bench {

namespace {

// A procuração as an office writes it, fields in the header, in bold and in running text.
const QByteArray kFlatTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="Negrito" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="Justificado" style:family="paragraph"><style:paragraph-properties fo:text-align="justify"/></style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard">
   <style:header><text:p>{{Nome}} - CPF {{CPF}} - Processo {{Número do Processo}}</text:p></style:header>
  </style:master-page>
 </office:master-styles>
 <office:body><office:text>
  <text:h text:outline-level="1">PROCURAÇÃO AD JUDICIA ET EXTRA</text:h>
  <text:p text:style-name="Justificado"><text:span text:style-name="Negrito">OUTORGANTE:</text:span> <text:span text:style-name="Negrito">{{Nome}}</text:span>, {{Estado Civil}}, portador(a) do RG nº {{RG}} e inscrito(a) no CPF sob o nº {{CPF}}, residente e domiciliado(a) à {{Endereço}}, bairro {{Bairro}}, {{Cidade}}/{{UF}}, CEP {{CEP}}, telefone {{Telefone}}.</text:p>
  <text:p text:style-name="Justificado"><text:span text:style-name="Negrito">OUTORGADO:</text:span> {{Advogado}}, advogado(a), com escritório na cidade de {{Cidade do escritório}}.</text:p>
  <text:p text:style-name="Justificado"><text:span text:style-name="Negrito">PODERES:</text:span> os da cláusula ad judicia et extra, para o foro em geral, em especial para atuar no processo nº {{Número do Processo}}, da {{Vara}}, ação de {{Tipo de Ação}} movida em face de {{Nome (parte contrária)}}, podendo confessar, desistir, transigir, firmar compromissos, receber e dar quitação, e substabelecer.</text:p>
  <text:p text:style-name="Justificado">Anotações: {{Anotações}}</text:p>
  <text:p>{{Cidade do escritório}}, {{Hoje por extenso}}.</text:p>
  <text:p/>
  <text:p>______________________________________</text:p>
  <text:p>{{Nome}}</text:p>
 </office:text></office:body>
</office:document>
)";

QString defaultTitle(const QString& labelId) {
    return TitleCatalogue::byId(labelId)->defaultTitle;
}

QString profileArgument(const QTemporaryDir& profile) {
    return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString();
}

// Runs a program to its end, what it prints thrown away: the table stays readable.
void runQuietly(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(-1);
}

qint64 bytesUnder(const QString& folder) {
    qint64 bytes = 0;
    QDirIterator files(folder, QDir::Files);
    while (files.hasNext()) {
        files.next();
        bytes += files.fileInfo().size();
    }
    return bytes;
}

QString emptyFolder(const QString& folder, const QString& name) {
    QDir dir(QDir(folder).filePath(name));
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

// The processor time this process has taken, its own and the system's on its behalf: what
// the work costs whatever else the machine is doing.
double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& time) { return time.tv_sec * 1000.0 + time.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

QStringList officeTexts() {
    return DocumentFields::officeTexts(QDate(2026, 12, 11), QStringLiteral("São Paulo"));
}

} // namespace

QString documentTemplate(const QString& folder) {
    const QString docx = QDir(folder).filePath(QStringLiteral("Procuração.docx"));
    if (QFile::exists(docx) || !PdfConverter::isInstalled())
        return QFile::exists(docx) ? docx : QString();
    const QString flat = QDir(folder).filePath(QStringLiteral("Procuração.fodt"));
    QFile file(flat);
    if (!file.open(QIODevice::WriteOnly) || file.write(kFlatTemplate) != kFlatTemplate.size())
        return {};
    file.close();
    const QTemporaryDir profile;
    runQuietly(PdfConverter::program(),
               {profileArgument(profile), QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                QStringLiteral("docx:MS Word 2007 XML"), QStringLiteral("--outdir"), folder, flat});
    return QFile::exists(docx) ? docx : QString();
}

int fillDocuments(const QString& folder, int count) {
    const QString path = documentTemplate(folder);
    if (path.isEmpty())
        return 1;
    Connection connection;
    connection.setConnectionString(Connection::startupText(Folders::devolvebarra(folder)));
    connection.open();
    SharedTable table(&connection);
    table.open();
    const QString out = emptyFolder(folder, QStringLiteral("documentos"));
    int made = 0;
    const double ms = timed([&] {
        const DocumentTemplate procuracao(path);
        const RecordFields fields(defaultTitle);
        RecordReader reader = table.reader(fields.columns()).spread(count);
        DocumentRun run(procuracao, fields, officeTexts(), out);
        run.writeAll(reader, {});
        made = static_cast<int>(run.documents().size());
    });
    const qint64 written = bytesUnder(out);
    Bench::out() << ms << ' ' << peakMemoryMB() << ' ' << made << ' ' << written / (1024 * 1024) << ' '
                 << processorMs() << Qt::endl;
    QDir(out).removeRecursively();
    return 0;
}

PdfFigures documentsToPdf(SharedTable& table, const QString& folder, int count) {
    PdfFigures figures;
    const QString path = documentTemplate(folder);
    if (path.isEmpty())
        return figures;
    const QString ours = emptyFolder(folder, QStringLiteral("pdf-velmora"));
    QStringList documents;
    figures.ms = timed([&] {
        const DocumentTemplate procuracao(path);
        const RecordFields fields(defaultTitle);
        RecordReader reader = table.reader(fields.columns()).spread(count);
        DocumentRun run(procuracao, fields, officeTexts(), ours);
        run.writeAll(reader, {});
        PdfConverter converter;
        run.convert(converter, {});
        documents = run.documents();
        figures.pdfs = static_cast<int>(run.pdfs().size());
    });
    // The same documents, converted by LibreOffice from the command line with a profile as new.
    const QString theirs = emptyFolder(folder, QStringLiteral("pdf-libreoffice"));
    const QTemporaryDir profile;
    figures.libreOfficeMs = timed([&] {
        runQuietly(PdfConverter::program(),
                   QStringList{profileArgument(profile), QStringLiteral("--headless"),
                               QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                               QStringLiteral("--outdir"), theirs} +
                       documents);
    });
    QDir(ours).removeRecursively();
    QDir(theirs).removeRecursively();
    return figures;
}

} // namespace Bench
