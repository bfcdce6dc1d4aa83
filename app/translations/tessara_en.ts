<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CTessaraDlg</name>
    <message>
        <source>(*.png;*.jpg;*.bmp) (*.png *.jpg *.bmp);;所有文件 (*)</source>
        <translation>(*.png;*.jpg;*.bmp) (*.png *.jpg *.bmp);;All files (*)</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>编码失败</source>
        <translation>Encoding failed</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>扫描检查</source>
        <translation>Scan check</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>版本号</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>L(%7)</source>
        <translation>L(7%)</translation>
    </message>
    <message>
        <source>M(%15)</source>
        <translation>M(15%)</translation>
    </message>
    <message>
        <source>Q(%25)</source>
        <translation>Q(25%)</translation>
    </message>
    <message>
        <source>H(%30)</source>
        <translation>H(30%)</translation>
    </message>
    <message>
        <source>纠错等级</source>
        <translation>EC level</translation>
    </message>
    <message>
        <source>缩放比例</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>前景色</source>
        <translation>Foreground</translation>
    </message>
    <message>
        <source>背景图</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>商标</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>LoGo大小</source>
        <translation>Logo size</translation>
    </message>
    <message>
        <source>批量生成</source>
        <translation>Batch</translation>
    </message>
    <message>
        <source>打印尺寸(mm)</source>
        <translation>Size (mm)</translation>
    </message>
    <message>
        <source>分辨率(dpi)</source>
        <translation>DPI</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>在含有中文等非 ASCII 字符的文本前加上 ECI 标识（UTF-8），
帮助 zbar 等扫码器正确识别中文，不再显示为乱码。</source>
        <translation>Puts an ECI designator (UTF-8) before a text with non-ASCII characters such as Chinese,
so that scanners such as zbar read them correctly instead of as garbled text.</translation>
    </message>
    <message>
        <source>复制二维码</source>
        <translation>Copy QR Code</translation>
    </message>
    <message>
        <source>打印二维码...</source>
        <translation>Print QR Code...</translation>
    </message>
    <message>
        <source>建议：</source>
        <translation>Suggestions:</translation>
    </message>
    <message>
        <source>二维码可能无法扫描，仍然%1？
%2</source>
        <translation>The QR code may not scan: %2.
%1 anyway?</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>“%1”已存在。
要替换它吗？</source>
        <translation>“%1” already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>确认另存为</source>
        <translation>Confirm Save As</translation>
    </message>
    <message>
        <source>无法保存文件“%1”。</source>
        <translation>Cannot save the file “%1”.</translation>
    </message>
    <message>
        <source>无法生成文件的内容</source>
        <translation>Could not make the file&apos;s contents</translation>
    </message>
    <message>
        <source>无法保存文件“%1”。
%2</source>
        <translation>Cannot save the file “%1”.
%2</translation>
    </message>
    <message>
        <source>无法复制二维码。
%1</source>
        <translation>Cannot copy the QR code.
%1</translation>
    </message>
    <message>
        <source>二维码边长 %1 毫米，超出了纸张（%2 × %3 毫米），打印出来不完整。
仍要打印吗？</source>
        <translation>The QR code is %1 mm wide, more than the paper (%2 × %3 mm): it would be cut off.
Print anyway?</translation>
    </message>
    <message>
        <source>打印失败。</source>
        <translation>Printing failed.</translation>
    </message>
    <message>
        <source>打印失败：无法写入文件“%1”。</source>
        <translation>Printing failed: cannot write the file “%1”.</translation>
    </message>
</context>
<context>
    <name>CheckTexts</name>
    <message>
        <source>无法识别出原文</source>
        <translation>the text cannot be read back</translation>
    </message>
    <message>
        <source>前景比背景浅，很多扫码器不识别浅色模块</source>
        <translation>the foreground is lighter than the background, which many scanners do not read</translation>
    </message>
    <message>
        <source>对比度不足</source>
        <translation>low contrast</translation>
    </message>
    <message>
        <source>前景色在红光下太浅，红光扫码器难以识别</source>
        <translation>the foreground is too light under red light for red-light scanners</translation>
    </message>
    <message>
        <source>部分模块深浅难辨</source>
        <translation>some modules are hard to tell dark from light</translation>
    </message>
    <message>
        <source>定位图形或格式信息被遮挡</source>
        <translation>finder patterns or format information covered</translation>
    </message>
    <message>
        <source>纠错余量不足</source>
        <translation>little error correction left</translation>
    </message>
    <message>
        <source>每个模块不足 3 个像素</source>
        <translation>fewer than 3 pixels per module</translation>
    </message>
    <message>
        <source>四周空白不足 4 个模块</source>
        <translation>quiet zone narrower than 4 modules</translation>
    </message>
    <message>
        <source>模块小于 0.3 毫米</source>
        <translation>modules smaller than 0.3 mm</translation>
    </message>
    <message>
        <source>选择纠错等级 H</source>
        <translation>Choose error correction level H</translation>
    </message>
    <message>
        <source>缩小商标</source>
        <translation>Make the logo smaller</translation>
    </message>
    <message>
        <source>加深前景色或使用更浅的背景</source>
        <translation>Use a darker foreground or a lighter background</translation>
    </message>
    <message>
        <source>使用黑色、深蓝、深绿或深棕色的前景，不用红、橙、黄色</source>
        <translation>Use a black, dark blue, dark green or dark brown foreground, not red, orange or yellow</translation>
    </message>
    <message>
        <source>深色模块配浅色背景</source>
        <translation>Use dark modules on a light background</translation>
    </message>
    <message>
        <source>使用更浅、更简单的背景图</source>
        <translation>Use a lighter, simpler background picture</translation>
    </message>
    <message>
        <source>减少每页的二维码数量或使用更大的纸张</source>
        <translation>Put fewer QR codes on a page or use larger paper</translation>
    </message>
    <message>
        <source>提高分辨率或加大尺寸</source>
        <translation>Raise the resolution or the size</translation>
    </message>
    <message>
        <source>加大打印尺寸</source>
        <translation>Print it larger</translation>
    </message>
    <message>
        <source>四周留出 4 个模块的空白</source>
        <translation>Leave a quiet zone of 4 modules</translation>
    </message>
    <message>
        <source>商标遮挡过多</source>
        <translation>the logo covers too much</translation>
    </message>
    <message>
        <source>背景图干扰过多</source>
        <translation>the background picture gets in the way</translation>
    </message>
    <message>
        <source>无法扫描：%1</source>
        <translation>Won&apos;t scan: %1</translation>
    </message>
    <message>
        <source>可扫描，等级 %1</source>
        <translation>Scans, grade %1</translation>
    </message>
    <message>
        <source>可扫描，等级 %1（%2）</source>
        <translation>Scans, grade %1 (%2)</translation>
    </message>
</context>
<context>
    <name>PrintedOutput</name>
    <message>
        <source>图片将有 %1 × %1 像素，超过了 %2 像素的上限：请选择较小的打印尺寸或分辨率。</source>
        <translation>The picture would have %1 × %1 pixels, more than the limit of %2: choose a smaller print size or resolution.</translation>
    </message>
    <message>
        <source>内存不足，无法生成 %1 × %1 像素的图片。</source>
        <translation>Not enough memory for a picture of %1 × %1 pixels.</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>The folder does not exist</translation>
    </message>
    <message>
        <source>已有同名的文件夹</source>
        <translation>A folder of that name exists</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>The file name is too long</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>The file is too large</translation>
    </message>
    <message>
        <source>没有写入权限</source>
        <translation>No permission to write</translation>
    </message>
    <message>
        <source>只读的文件系统</source>
        <translation>Read-only file system</translation>
    </message>
</context>
<context>
    <name>SaveFormats</name>
    <message>
        <source>位图格式(*.bmp)</source>
        <translation>Bitmap (*.bmp)</translation>
    </message>
    <message>
        <source>PNG 图片(*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>SVG 矢量图(*.svg)</source>
        <translation>SVG vector image (*.svg)</translation>
    </message>
    <message>
        <source>PDF 文档(*.pdf)</source>
        <translation>PDF document (*.pdf)</translation>
    </message>
</context>
</TS>
