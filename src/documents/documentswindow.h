#pragma once

#include "common/clock.h"
#include "common/formwindow.h"
#include "common/programfolders.h"
#include "titles/titlecatalogue.h"
#include "ui_documentswindow.h"

#include <memory>
#include <optional>

class DataModule;
class DocumentRun;
class DocumentTemplate;
class PdfConverter;
class RecordFields;
class RecordReader;

// "Documentos": the office's templates (Word, LibreOffice Writer, HTML letters) in the
// Modelos folder, or in the folder the office named, filled from the register's records into
// a folder the user picks: "Gerar" for the current record, "Gerar para todos" for every
// record of the visible set as the search and filters leave it; PDFs beside them, and one PDF
// of them all, by LibreOffice. The fields a template may use are listed, and a template's
// unknown fields are named before anything is written.
class DocumentsWindow : public FormWindow<Ui::TFRM_Documentos> {
    Q_OBJECT
  public:
    DocumentsWindow(const ProgramFolders& folders, TitleCatalogue::TitleLookup titles, const Clock& clock,
                    QWidget* parent);
    ~DocumentsWindow() override;
    void attachData(DataModule* dataModule);

    // The office's preferences: its city ("Cidade do escritório"), and the folder of its
    // templates (empty: the Modelos folder of the settings folder).
    void setOfficeCity(const QString& city) { m_officeCity = city; }
    void setTemplatesFolder(const QString& folder);
    // The folder the templates are listed from, ending with "/".
    QString templatesFolder() const;

    // Shows the window in front, the templates and fields listed afresh.
    void open();

    void BtnGerarClick();
    void BtnGerarTodosClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void listTemplates();
    void listFields();
    void showChosenTemplate();
    void showRecords();
    void showPdfChoices();
    void openTemplatesFolder();
    void copyField(QTreeWidgetItem* item);

    // The chosen template, opened, its unknown fields accepted by the user; none to stop.
    std::optional<DocumentTemplate> chosenTemplate(const RecordFields& fields);
    // The base can be read and no record is half edited.
    bool recordsReady();
    QString chooseFolder();
    QStringList officeTexts() const;
    // What the PDF choices ask for: a PDF of each document, and (for every record) one of them all.
    struct PdfChoice {
        bool each = false;
        bool joined = false;
    };
    PdfChoice pdfChoice(bool everyRecord) const;
    // Writes the documents of what `reader` gives, their PDFs and, for every record, the PDF of
    // them all; false when it stopped or failed (and said so).
    bool run(DocumentRun& run, RecordReader& reader, bool everyRecord);
    void offerToOpen(const DocumentRun& run);

    const ProgramFolders& m_folders;
    TitleCatalogue::TitleLookup m_titles;
    const Clock& m_clock;
    DataModule* m_data = nullptr;
    QString m_officeCity;
    QString m_chosenTemplatesFolder;
    QString m_lastFolder;
    std::unique_ptr<PdfConverter> m_converter;
};
