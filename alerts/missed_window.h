// The window "离开期间错过的提醒": what fell due while the program was not running and was too
// old for the scan's catch-up, shown once after a start, one row per occurrence with its moment,
// its subject and a button that opens the record in the editor. Looking changes no record.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "engine/missed_while_away.h"

class QTableWidget;

namespace quillet {

class MissedWindow : public QDialog {
    Q_OBJECT
  public:
    // openRecord gets the key of the row whose button was pressed.
    explicit MissedWindow(std::function<void(const std::string& key)> openRecord,
                          QWidget* parent = nullptr);

    void setOccurrences(const std::vector<MissedOccurrence>& occurrences);
    QTableWidget* table() const { return table_; }

  private:
    std::function<void(const std::string&)> openRecord_;
    QTableWidget* table_ = nullptr;
};

}  // namespace quillet
