#pragma once

#include "titles/titlecatalogue.h"
#include "ui_wordsearchbar.h"

#include <QWidget>

class DataModule;
class ResultsModel;
class SharedTable;

// "Pesquisar em tudo": the words typed, searched in every field of every record, become the
// register's visible set, the most relevant record first, and the results grid shows where
// each record holds them. The register hosts it above its pages; Ctrl+F in the register puts
// the cursor in it.
class WordSearchBar : public QWidget {
    Q_OBJECT
  public:
    WordSearchBar(TitleCatalogue::TitleLookup titles, QWidget* parent = nullptr);
    ~WordSearchBar() override;

    void attachData(DataModule* dataModule);

    // Searches the words typed; an empty box shows every record again.
    void BtnPesquisaGeralClick();
    // Stops searching the words: every record shows again (the other conditions stay).
    void BtnLimparPesquisaGeralClick();
    // Ctrl+F: the cursor in the search box, its text chosen.
    void focusSearch();

  signals:
    // A record of the results was opened (double-click or Enter): the register shows it.
    void recordOpened();

  private:
    void searchChanged();
    void showCount();
    void showCurrentRow();
    void currentRowChosen(int row);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Ui::PainelPesquisaGeral ui;
    TitleCatalogue::TitleLookup m_titles;
    DataModule* m_data = nullptr;
    SharedTable* m_table = nullptr;
    ResultsModel* m_results = nullptr;
    bool m_syncing = false;
};
