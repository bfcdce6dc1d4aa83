// The short dialog "序列号" beside 导入: serial numbers of a template ({n} from a start by a step) or
// random codes of a length, as many as asked, made without a workbook by the same label maker as the
// command line's --serial and --random; every choice kept in [Tessara] when it is accepted.
#pragma once

#include <QDialog>

#include "JobLabels.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class SerialNumbersDlg : public QDialog {
public:
    explicit SerialNumbersDlg(QWidget* parent);

    // The recipe of the choices as they stand (serial or randomLength and count set), or nothing
    // while they are refused (a template's error, random codes that could be guessed).
    std::optional<LabelRecipe> recipe() const;
    // Keeps every choice for the next time.
    void remember() const;

    // The most characters of a random code, as --length takes.
    static constexpr int MAX_LENGTH = 40;

private:
    // Enables what the kind uses, and says why the choices are refused, with 确定 disabled then.
    void showChoices();
    // The refusal of the choices, empty when there is none.
    QString refusal() const;

    QLineEdit* m_template = nullptr;
    QSpinBox* m_start = nullptr;
    QSpinBox* m_step = nullptr;
    QSpinBox* m_count = nullptr;
    QComboBox* m_kind = nullptr;
    QSpinBox* m_length = nullptr;
    QSpinBox* m_copies = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_accept = nullptr;
};
