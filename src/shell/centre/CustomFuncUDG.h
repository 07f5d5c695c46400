#pragma once
// "定制快捷功能": the check list of the quick functions of a centre page, with "确定", "取消", "全选"
// and "全部清除".

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QListWidget;
class QPushButton;

class TCustomFuncDlg : public QDialog
{
    Q_OBJECT
public:
    // The list holds the names in order, each ticked when its flag is true (flags beyond the names
    // are ignored).
    TCustomFuncDlg(const std::vector<bool> &flags, const QStringList &names, QWidget *parent = nullptr);

    // Each flag (up to the number of names) becomes whether its item is ticked.
    void ReadFlags(std::vector<bool> &flags) const;

    QListWidget *ChkList;
    QPushButton *btnOK, *btnCancel, *btnAll, *btnNone;

private:
    void TickAll(bool ticked);
};

// Runs the dialog and answers its modal result (the program: exec(); tests drive the dialog).
using TCustomFuncRunner = std::function<int(TCustomFuncDlg &dialog)>;
void SetCustomFuncRunner(TCustomFuncRunner runner);

// Shows the dialog; on OK the flags take the ticks. The modal result.
int ShowCustomFuncDialog(std::vector<bool> &flags, const QStringList &names);
