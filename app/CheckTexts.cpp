/*
 * Turns the result of a symbol check into translated text for the windows. verdictLine asks
 * mainReason for one cause and sets it into the sentence of the verdict; mainReason walks the
 * findings in their stored order and words the chosen one through findingWords, or through
 * shownWords where the readers' own output belongs in the message. adviceLines goes a separate
 * way, from the fixes through fixWords. Nothing is kept between calls, so the answer depends on
 * the arguments and the installed translation.
 */
#include "CheckTexts.h"

#include <QCoreApplication>
#include <QStringList>
#include <utility>

namespace {

// The context of these texts in the windows' translation.
class CheckTexts {
    Q_DECLARE_TR_FUNCTIONS(CheckTexts)
};

// At most this many characters of what a reader shows.
constexpr qsizetype SHOWN_CHARACTERS = 40;

} // namespace

QString shownWords(const SymbolCheck& check, CheckFinding finding) {
    QString words = findingWords(finding);
    // The colon introduces the first reader that is named, the comma set at the end of the loop
    // body each later one. A skipped zxing-cpp leaves the colon for zbar, and with both skipped
    // the bare finding is returned.
    QString separator = QStringLiteral("：");
    for (const auto& [name, reading] : {std::pair{"zxing-cpp", &check.zxing}, std::pair{"zbar", &check.zbar}}) {
        if (!reading->found || reading->asMeant)
            continue;
        QString shown = QString::fromStdString(reading->shown);
        // A text of 45 characters becomes its first 40 and an ellipsis, 41 in all; one of exactly
        // 40 stays whole.
        if (shown.size() > SHOWN_CHARACTERS)
            shown = shown.left(SHOWN_CHARACTERS) + u'…';
        // Both values go in through one arg call, so a "%1" or "%2" inside the scanned text is not
        // taken for a placeholder.
        words += separator + CheckTexts::tr("%1 显示“%2”").arg(QString::fromLatin1(name), shown);
        separator = QStringLiteral("，");
    }
    return words;
}

QString findingWords(CheckFinding finding) {
    // There is no default case, so a compiler can warn when a new CheckFinding has no words here.
    // A value outside the list gives an empty string.
    switch (finding) {
    case CheckFinding::NotDecoded:
        return CheckTexts::tr("无法识别出原文");
    case CheckFinding::TextShownDifferently:
        return CheckTexts::tr("扫码器显示的文字与原文不同");
    case CheckFinding::TextMayShowDifferently:
        return CheckTexts::tr("不识别 ECI 的扫码器显示的文字与原文不同");
    case CheckFinding::CutByPaperEdge:
        return CheckTexts::tr("二维码超出了纸张边缘：请调整打印偏移");
    case CheckFinding::Inverted:
        return CheckTexts::tr("前景比背景浅，很多扫码器不识别浅色模块");
    case CheckFinding::LowContrast:
        return CheckTexts::tr("对比度不足");
    case CheckFinding::LowRedContrast:
        return CheckTexts::tr("前景色在红光下太浅，红光扫码器难以识别");
    case CheckFinding::LowModulation:
        return CheckTexts::tr("部分模块深浅难辨");
    case CheckFinding::DamagedPatterns:
        return CheckTexts::tr("定位图形或格式信息被遮挡");
    case CheckFinding::LittleCorrectionLeft:
        return CheckTexts::tr("纠错余量不足");
    case CheckFinding::FewPixelsPerModule:
        return CheckTexts::tr("每个模块不足 3 个像素");
    case CheckFinding::NarrowQuietZone:
        return CheckTexts::tr("四周空白不足 4 个模块");
    case CheckFinding::SmallModules:
        return CheckTexts::tr("模块小于 0.3 毫米");
    }
    return {};
}

QString fixWords(CheckFix fix) {
    switch (fix) {
    case CheckFix::ChooseLevelH:
        return CheckTexts::tr("选择纠错等级 H");
    case CheckFix::MakeLogoSmaller:
        return CheckTexts::tr("缩小商标");
    case CheckFix::MoreContrast:
        return CheckTexts::tr("加深前景色或使用更浅的背景");
    case CheckFix::DarkForeground:
        return CheckTexts::tr("使用黑色、深蓝、深绿或深棕色的前景，不用红、橙、黄色");
    case CheckFix::DarkOnLight:
        return CheckTexts::tr("深色模块配浅色背景");
    case CheckFix::CalmerBackground:
        return CheckTexts::tr("使用更浅、更简单的背景图");
    case CheckFix::FewerSymbolsPerPage:
        return CheckTexts::tr("减少每页的二维码数量或使用更大的纸张");
    case CheckFix::HigherResolution:
        return CheckTexts::tr("提高分辨率或加大尺寸");
    case CheckFix::LargerSymbol:
        return CheckTexts::tr("加大打印尺寸");
    case CheckFix::WiderQuietZone:
        return CheckTexts::tr("四周留出 4 个模块的空白");
    case CheckFix::Utf8WithEci:
        return CheckTexts::tr("以 UTF-8 编码并加上 ECI 标记");
    }
    return {};
}

QString mainReason(const SymbolCheck& check, const CheckContext& context) {
    // NotDecoded says only that it failed; the finding after it says why.
    for (const CheckFinding finding : check.findings) {
        // NotDecoded followed by LowContrast gives "对比度不足"; NotDecoded alone passes this test and
        // is worded itself.
        if (finding == CheckFinding::NotDecoded && check.findings.size() > 1)
            continue;
        // The cells of a page keep a narrow margin by design: that is never the reason.
        if (finding == CheckFinding::NarrowQuietZone && context.pageCell)
            continue;
        // With both a logo and a background picture, misread modules are put down to the logo,
        // because its test comes first. LowModulation is put down to the picture alone.
        const bool misread = finding == CheckFinding::LittleCorrectionLeft || finding == CheckFinding::DamagedPatterns;
        if (misread && context.logo)
            return CheckTexts::tr("商标遮挡过多");
        if ((misread || finding == CheckFinding::LowModulation) && context.backgroundPicture)
            return CheckTexts::tr("背景图干扰过多");
        if (finding == CheckFinding::TextShownDifferently || finding == CheckFinding::TextMayShowDifferently)
            return shownWords(check, finding);
        // The first finding that is not skipped ends the loop, so the order of check.findings
        // decides the reason.
        return findingWords(finding);
    }
    // Reached with no findings or with skipped ones only, such as NotDecoded and NarrowQuietZone
    // in a page cell. Callers need a text of their own for this case.
    return {};
}

QString verdictLine(const SymbolCheck& check, const CheckContext& context) {
    const QString reason = mainReason(check, context);
    switch (check.verdict()) {
    case Verdict::Scans:
        return CheckTexts::tr("可扫描");
    case Verdict::LittleMargin:
        // Without a reason the grade takes its place: the letter D gives "可扫描，但余量小：等级 D".
        return CheckTexts::tr("可扫描，但余量小：%1")
            .arg(reason.isEmpty() ? CheckTexts::tr("等级 %1").arg(QChar::fromLatin1(gradeLetter(check.overall)))
                                  : reason);
    case Verdict::WillNotScan:
        break;
    }
    // An empty reason falls back to the words of NotDecoded, so the line does not break off after
    // its colon.
    return CheckTexts::tr("无法扫描：%1").arg(reason.isEmpty() ? findingWords(CheckFinding::NotDecoded) : reason);
}

bool verdictWarns(const SymbolCheck& check) {
    return check.verdict() != Verdict::Scans;
}

QString adviceLines(const SymbolCheck& check) {
    QStringList lines;
    for (const CheckFix fix : check.fixes)
        lines.append(fixWords(fix));
    return lines.join(u'\n');
}
