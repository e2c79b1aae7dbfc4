#include "deadlineprinting.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "common/folders.h"
#include "common/progress.h"
#include "reports/listingwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <memory>

namespace DeadlinePrinting {

namespace {

const QMarginsF kMargins(10, 10, 10, 10); // mm

QString documentsFile(const QString& fileName) {
    return Dialogs::userFolder() + u'/' + fileName;
}

} // namespace

ListingPages::TextRows rowsOf(const QList<QStringList>& rows) {
    ListingPages::TextRows made;
    made.sample = rows;
    made.next = [rows, next = qsizetype(0)](QStringList& texts) mutable {
        if (next >= rows.size())
            return false;
        texts = rows[next++];
        for (QString& text : texts)
            if (text.isEmpty())
                text = QStringLiteral(" ");
        return true;
    };
    return made;
}

bool paint(QPagedPaintDevice& device, const Document& document) {
    ListingInputs inputs;
    inputs.heading = document.heading;
    for (const QString& title : document.titles)
        inputs.columns.append({QString(), title});
    // The rows are read once to count the pages and again to draw them: each reading starts
    // from a fresh copy of the document's reader.
    ListingPages::TextRows rows;
    rows.sample = document.rows.sample;
    auto reader = std::make_shared<std::function<bool(QStringList&)>>(document.rows.next);
    rows.next = [reader](QStringList& texts) { return (*reader)(texts); };
    rows.rewind = [reader, &document] { *reader = document.rows.next; };
    QPainter painter;
    if (!painter.begin(&device))
        throw AppError(QStringLiteral("Não foi possível começar a imprimir."));
    ListingPages::Outcome outcome;
    if (document.count > 0) {
        const Progress::Scope progress(document.count, true);
        outcome = ListingPages(ListingWriter(inputs))
                      .paint(
                          painter, device, rows, [](int rows) { Progress::step(rows); },
                          [] { return Progress::cancelled(); });
    } else {
        outcome = ListingPages(ListingWriter(inputs)).paint(painter, device, rows, {}, {});
    }
    if (auto* printer = dynamic_cast<QPrinter*>(&device); printer && !outcome.complete)
        printer->abort();
    painter.end();
    return outcome.complete;
}

void print(QWidget* parent, const QString& fileName, const MakeDocument& make) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, kMargins, QPageLayout::Millimeter));
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        printer.setOutputFileName(documentsFile(fileName));
    if (!Dialogs::printer(parent, Dialogs::PrinterDialog::Print, printer))
        return;
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    const QString target = printer.outputFileName();
    if (toFile && target.isEmpty()) {
        Dialogs::message(parent, QStringLiteral("Escolha o nome do arquivo PDF em que imprimir."));
        return;
    }
    if (toFile)
        printer.setOutputFileName(Folders::partialName(target));
    bool whole = false;
    try {
        const Document document = make();
        printer.setDocName(document.title);
        whole = paint(printer, document);
        if (toFile) {
            printer.setOutputFileName(target);
            if (whole)
                Folders::putInPlace(target);
            else
                QFile::remove(Folders::partialName(target));
        }
    } catch (const AppError& error) {
        if (toFile)
            QFile::remove(Folders::partialName(target));
        Dialogs::error(parent, QStringLiteral("Não foi possível imprimir: ") + error.message());
        return;
    }
    if (!whole)
        Dialogs::message(parent, QStringLiteral("A impressão foi cancelada."));
    else if (toFile)
        Dialogs::fileSaved(parent, QStringLiteral("Imprimir"), QStringLiteral("O PDF foi salvo em:"), target);
}

void savePdf(QWidget* parent, const QString& fileName, const MakeDocument& make) {
    const QString path =
        Dialogs::fileToWrite(parent, QStringLiteral("Salvar PDF"), QStringLiteral("Arquivos PDF (*.pdf)"),
                             {QStringLiteral(".pdf")}, documentsFile(fileName));
    if (path.isEmpty())
        return;
    const QString partial = Folders::partialName(path);
    try {
        const Document document = make();
        bool whole = false;
        {
            QPdfWriter writer(partial);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, kMargins,
                                             QPageLayout::Millimeter));
            writer.setCreator(QStringLiteral("Velmora"));
            writer.setTitle(document.title);
            whole = paint(writer, document);
        }
        if (!whole) {
            QFile::remove(partial);
            Dialogs::message(parent,
                             QStringLiteral("A gravação do PDF foi cancelada; nenhum arquivo foi gravado."));
            return;
        }
        if (QFileInfo(partial).size() == 0)
            throw AppError(QStringLiteral("Não foi possível gravar o PDF %1.").arg(path));
        Folders::putInPlace(path);
    } catch (const AppError& error) {
        QFile::remove(partial);
        Dialogs::error(parent, error.message());
        return;
    }
    Dialogs::fileSaved(parent, QStringLiteral("Salvar PDF"), QStringLiteral("O PDF foi salvo em:"), path);
}

QString fileNameOf(const QString& text) {
    QString name = text.simplified();
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    return name.left(120);
}

QString columnTitle(QString title) {
    title = title.trimmed();
    while (title.endsWith(u':'))
        title.chop(1);
    return title.trimmed();
}

} // namespace DeadlinePrinting
