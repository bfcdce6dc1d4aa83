// The layout of the main window and the About box: every control where its dialog units put it at
// the test's font, with its text and its items, no control over a group box's title, and the tab
// order.
#include <QApplication>
#include <QTimer>

#include "AboutDlg.h"
#include "DialogLayout.h"
#include "TessaraDlg.h"
#include "TessaraDlgTestSupport.h"

namespace {

using namespace ControlIds;
using Kind = LaidOut::Kind;

QStringList numbers(int first, int last) {
    QStringList items;
    for (int n = first; n <= last; ++n)
        items.append(QString::number(n));
    return items;
}

TEST_F(WindowTest, MainWindowLayoutTextsAndLists) {
    // A list may grow to show its longest item, up to 35 units.
    const LaidOut layout[] = {
        {Kind::Control, IDOK, "保存", {215, 41, 50, 19}},
        {Kind::Control, IDCANCEL, "取消", {272, 41, 50, 19}},
        {Kind::List, IDC_VERSION, {}, {173, 18, 33, 80}, QStringList{"自动"} + numbers(1, 40), 35},
        {Kind::Group, 0, "版本号", {167, 8, 44, 27}},
        {Kind::List, IDC_LEVEL, {}, {223, 18, 33, 67}, {"L(%7)", "M(%15)", "Q(%25)", "H(%30)"}, 35},
        {Kind::Group, 0, "纠错等级", {217, 8, 44, 27}},
        {Kind::List, IDC_ZOOM, {}, {272, 18, 33, 103}, numbers(1, 20), 35},
        {Kind::Group, 0, "缩放比例", {266, 8, 44, 27}},
        {Kind::Control, IDC_PREVIEW, {}, {168, 64, 151, 127}},
        {Kind::Group, 0, "文本", {7, 10, 152, 156}},
        {Kind::Control, IDC_TEXT, {}, {11, 18, 143, 143}},
        {Kind::Control, IDC_FORECOLOR, "前景色", {7, 174, 50, 19}},
        {Kind::Control, IDC_BACKIMAGE, "背景图", {59, 174, 50, 19}},
        {Kind::Control, IDC_LOGO, "商标", {111, 174, 50, 19}},
        {Kind::List, IDC_LOGOSIZE, {}, {173, 44, 33, 75}, QStringList{"无"} + numbers(5, 40), 35},
        {Kind::Group, 0, "LoGo大小", {167, 35, 44, 27}},
        {Kind::Control, IDC_BATCH, "批量生成", {323, 17, 50, 14}},
        {Kind::Control, IDC_PRINT_SIZE, {}, {328, 45, 40, 12}},
        {Kind::Group, 0, "打印尺寸(mm)", {323, 35, 50, 27}},
        {Kind::List, IDC_PRINT_DPI, {}, {328, 72, 40, 103}, {"72", "96", "150", "200", "300", "600", "1200", "2400"}},
        {Kind::Group, 0, "分辨率(dpi)", {323, 62, 50, 27}},
        {Kind::Control, IDC_COPY_SYMBOL, "复制", {323, 95, 50, 14}},
        {Kind::Control, IDC_PRINT_SYMBOL, "打印", {323, 113, 50, 14}},
        {Kind::Control, IDC_ECI, "ECI(UTF-8)", {323, 131, 50, 10}},
        {Kind::Control, IDC_SCAN_VERDICT, {}, {327, 152, 43, 36}},
        {Kind::Group, 0, "扫描检查", {323, 142, 50, 49}},
    };
    const auto dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), "Tessara");
    expectLaidOut(*dialog, layout);
    const ExpectedUnits units = expectedUnits(dialog->font());
    EXPECT_EQ(dialog->size(), expectedRect(units, 0, 0, 380, 200).size());

    // The divider between the text and the symbol, a control without a number.
    QList<QWidget*> unnamed;
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->objectName().isEmpty() && !child->inherits("QGroupBox"))
            unnamed.append(child);
    }
    ASSERT_EQ(unnamed.size(), 1);
    EXPECT_EQ(unnamed.front()->geometry(), expectedRect(units, 162, 7, 1, 186));

    expectGroupsClear(*dialog);

    // Tab goes through the controls in the order of the layout, the new ones after the old.
    QList<int> tabOrder;
    QWidget* first = control(*dialog, IDOK);
    QWidget* widget = first;
    do {
        if (widget->parentWidget() == dialog.get() && !widget->objectName().isEmpty() &&
            (widget->focusPolicy() & Qt::TabFocus) != 0)
            tabOrder.append(widget->objectName().toInt());
        widget = widget->nextInFocusChain();
    } while (widget != first);
    EXPECT_EQ(tabOrder, (QList<int>{IDOK, IDCANCEL, IDC_VERSION, IDC_LEVEL, IDC_ZOOM, IDC_TEXT, IDC_FORECOLOR,
                                    IDC_BACKIMAGE, IDC_LOGO, IDC_LOGOSIZE, IDC_BATCH, IDC_PRINT_SIZE, IDC_PRINT_DPI,
                                    IDC_COPY_SYMBOL, IDC_PRINT_SYMBOL, IDC_ECI, IDC_SCAN_VERDICT}));
}

TEST_F(WindowTest, AboutBoxLayoutAndTexts) {
    const LaidOut layout[] = {
        {Kind::Icon, IDR_MAINFRAME, {}, {14, 14, 20, 20}},
        {Kind::Label, 0, "Tessara, Version 2.0", {42, 14, 114, 8}},
        {Kind::Control, IDOK, "OK", {113, 41, 50, 14}},
    };
    CAboutDlg about;
    about.show();
    EXPECT_EQ(about.windowTitle(), "About Tessara");
    expectLaidOut(about, layout);
    EXPECT_EQ(about.size(), expectedRect(expectedUnits(about.font()), 0, 0, 170, 62).size());
}

} // namespace
