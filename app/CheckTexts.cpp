#include "CheckTexts.h"

#include <QStringList>

QString findingWords(CheckFinding finding) {
    switch (finding) {
    case CheckFinding::NotDecoded:
        return QStringLiteral("无法识别出原文");
    case CheckFinding::Inverted:
        return QStringLiteral("前景比背景浅，很多扫码器不识别浅色模块");
    case CheckFinding::LowContrast:
        return QStringLiteral("对比度不足");
    case CheckFinding::LowRedContrast:
        return QStringLiteral("前景色在红光下太浅，红光扫码器难以识别");
    case CheckFinding::LowModulation:
        return QStringLiteral("部分模块深浅难辨");
    case CheckFinding::DamagedPatterns:
        return QStringLiteral("定位图形或格式信息被遮挡");
    case CheckFinding::LittleCorrectionLeft:
        return QStringLiteral("纠错余量不足");
    case CheckFinding::FewPixelsPerModule:
        return QStringLiteral("每个模块不足 3 个像素");
    case CheckFinding::NarrowQuietZone:
        return QStringLiteral("四周空白不足 4 个模块");
    case CheckFinding::SmallModules:
        return QStringLiteral("模块小于 0.3 毫米");
    }
    return {};
}

QString fixWords(CheckFix fix) {
    switch (fix) {
    case CheckFix::ChooseLevelH:
        return QStringLiteral("选择纠错等级 H");
    case CheckFix::MakeLogoSmaller:
        return QStringLiteral("缩小商标");
    case CheckFix::MoreContrast:
        return QStringLiteral("加深前景色或使用更浅的背景");
    case CheckFix::DarkForeground:
        return QStringLiteral("使用黑色、深蓝、深绿或深棕色的前景，不用红、橙、黄色");
    case CheckFix::DarkOnLight:
        return QStringLiteral("深色模块配浅色背景");
    case CheckFix::CalmerBackground:
        return QStringLiteral("使用更浅、更简单的背景图");
    case CheckFix::FewerSymbolsPerPage:
        return QStringLiteral("减少每页的二维码数量或使用更大的纸张");
    case CheckFix::HigherResolution:
        return QStringLiteral("提高分辨率或加大尺寸");
    case CheckFix::LargerSymbol:
        return QStringLiteral("加大打印尺寸");
    case CheckFix::WiderQuietZone:
        return QStringLiteral("四周留出 4 个模块的空白");
    }
    return {};
}

QString mainReason(const SymbolCheck& check, const CheckContext& context) {
    // NotDecoded says only that it failed; the finding after it says why.
    for (const CheckFinding finding : check.findings) {
        if (finding == CheckFinding::NotDecoded && check.findings.size() > 1)
            continue;
        // The cells of a page keep a narrow margin by design: that is never the reason.
        if (finding == CheckFinding::NarrowQuietZone && context.pageCell)
            continue;
        const bool misread = finding == CheckFinding::LittleCorrectionLeft || finding == CheckFinding::DamagedPatterns;
        if (misread && context.logo)
            return QStringLiteral("商标遮挡过多");
        if ((misread || finding == CheckFinding::LowModulation) && context.backgroundPicture)
            return QStringLiteral("背景图干扰过多");
        return findingWords(finding);
    }
    return {};
}

QString verdictLine(const SymbolCheck& check, const CheckContext& context) {
    const QString reason = mainReason(check, context);
    if (check.fails())
        return QStringLiteral("无法扫描：") + (reason.isEmpty() ? findingWords(CheckFinding::NotDecoded) : reason);
    const QString grade = QStringLiteral("可扫描，等级 %1").arg(QChar::fromLatin1(gradeLetter(check.overall)));
    return reason.isEmpty() ? grade : grade + QStringLiteral("（%1）").arg(reason);
}

bool verdictWarns(const SymbolCheck& check) {
    return check.fails() || check.overall <= Grade::D;
}

QString adviceLines(const SymbolCheck& check) {
    QStringList lines;
    for (const CheckFix fix : check.fixes)
        lines.append(fixWords(fix));
    return lines.join(u'\n');
}
