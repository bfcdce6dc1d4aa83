<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CBatGenerateDlg</name>
    <message>
        <source>1.导入功能能只能导入EXCEL一列数据,<byte value="xd"/>
<byte value="xd"/>
2.通过调整行列数边距  来让二维码满足打印  要求<byte value="xd"/>
<byte value="xd"/>
3.保存的时候选择一个  文件夹，会自动将  EXCEL中第一列的所有  数据全部生成二维码<byte value="xd"/>
<byte value="xd"/>
4.生成的多个BMP文件  大小是按照纸张的高度  和宽度进行配置的<byte value="xd"/>
<byte value="xd"/>
5.将生成的BMP根据需要  铺在WORD中进行放大或  缩小打印</source>
        <translation>1. Import reads one column of an Excel sheet.<byte value="xd"/>
<byte value="xd"/>
2. Change the rows, columns and margin until the QR codes suit your printing.<byte value="xd"/>
<byte value="xd"/>
3. Save asks for a folder and makes QR codes of every text of the column there.<byte value="xd"/>
<byte value="xd"/>
4. The BMP files are as large as the paper’s width and height.<byte value="xd"/>
<byte value="xd"/>
5. Place the BMP files in a Word document and enlarge or reduce them to print.</translation>
    </message>
    <message>
        <source>(*.xlsx;*.xls) (*.xlsx *.xls);;CSV (*.csv);;所有文件 (*)</source>
        <translation>(*.xlsx;*.xls) (*.xlsx *.xls);;CSV (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>请选择需要保存的目录：</source>
        <translation>Choose the folder to save in:</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>已写入 1 个文件（共 %1 页）：%2</source>
        <translation>Wrote 1 file (%1 pages): %2</translation>
    </message>
    <message>
        <source>PDF 文档(*.pdf)</source>
        <translation>PDF document (*.pdf)</translation>
    </message>
    <message>
        <source>预览大小</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>导入设置</source>
        <translation>Import settings</translation>
    </message>
    <message>
        <source>文件:</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>工作表:</source>
        <translation>Sheet:</translation>
    </message>
    <message>
        <source>列（第几个字段）:</source>
        <translation>Column (field number):</translation>
    </message>
    <message>
        <source>列:</source>
        <translation>Column:</translation>
    </message>
    <message>
        <source>跳过表头行数:</source>
        <translation>Header rows to skip:</translation>
    </message>
    <message>
        <source>两位小数 (12.00)</source>
        <translation>Two decimals (12.00)</translation>
    </message>
    <message>
        <source>数字格式:</source>
        <translation>Numbers:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>Not enough memory</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>已检查 %1 个二维码，</source>
        <translation>Checked %1 QR codes: </translation>
    </message>
    <message>
        <source>全部可扫描</source>
        <translation>all scan</translation>
    </message>
    <message>
        <source>已检查 %1 个二维码：%2 个可扫描，%3 个余量小，%4 个无法扫描</source>
        <translation>Checked %1 QR codes: %2 scan, %3 with little margin, %4 will not scan</translation>
    </message>
    <message>
        <source>；需注意第 %1 行</source>
        <translation>; see row %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>（第 %1 行：%2）</source>
        <translation> (row %1: %2)</translation>
    </message>
    <message>
        <source>
建议：</source>
        <translation>
Suggestion: </translation>
    </message>
    <message>
        <source>以下 %1 个文件未能保存：</source>
        <translation>These %1 files could not be saved:</translation>
    </message>
    <message>
        <source>
……以及另外 %1 个文件</source>
        <translation>
… and %1 more files</translation>
    </message>
    <message>
        <source>批量生成</source>
        <translation>Batch</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>左边距</source>
        <translation>Left margin</translation>
    </message>
    <message>
        <source>上边距</source>
        <translation>Top margin</translation>
    </message>
    <message>
        <source>行数</source>
        <translation>Rows</translation>
    </message>
    <message>
        <source>列数</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>纸张尺寸设置</source>
        <translation>Paper size (mm)</translation>
    </message>
    <message>
        <source>宽度(mm):</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>高度(mm):</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>边距</source>
        <translation>Margin</translation>
    </message>
    <message>
        <source>保存PDF</source>
        <translation>Save PDF</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>版本号</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>纠错等级</source>
        <translation>EC level</translation>
    </message>
    <message>
        <source>前景色</source>
        <translation>Foreground</translation>
    </message>
    <message>
        <source>标签纸</source>
        <translation>Label sheet</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>填充顺序:</source>
        <translation>Fill order:</translation>
    </message>
    <message>
        <source>按列</source>
        <translation>By column</translation>
    </message>
    <message>
        <source>按行</source>
        <translation>By row</translation>
    </message>
    <message>
        <source>从第</source>
        <translation>From</translation>
    </message>
    <message>
        <source>个标签开始</source>
        <translation>label on</translation>
    </message>
    <message>
        <source>打印偏移 X/Y (mm):</source>
        <translation>Print offset X/Y (mm):</translation>
    </message>
    <message>
        <source>网格线</source>
        <translation>Grid lines</translation>
    </message>
    <message>
        <source>打印测试页</source>
        <translation>Test page</translation>
    </message>
    <message>
        <source>标题:</source>
        <translation>Title:</translation>
    </message>
    <message>
        <source>二维码内容</source>
        <translation>QR code text</translation>
    </message>
    <message>
        <source>其他列</source>
        <translation>Other column</translation>
    </message>
    <message>
        <source>在二维码上加商标</source>
        <translation>Logo on the QR codes</translation>
    </message>
    <message>
        <source>逐个保存...</source>
        <translation>Save each...</translation>
    </message>
    <message>
        <source>按行号 (0001)</source>
        <translation>By row (0001)</translation>
    </message>
    <message>
        <source>按内容</source>
        <translation>By text</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>第 %1/%2 页</source>
        <translation>Page %1/%2</translation>
    </message>
    <message>
        <source>%1：已导入 %2 条，共 %3 页</source>
        <translation>%1: %2 imported, %3 pages</translation>
    </message>
    <message>
        <source>工作表“%1”</source>
        <translation>sheet “%1”</translation>
    </message>
    <message>
        <source>从第 %1 行起</source>
        <translation>from row %1</translation>
    </message>
    <message>
        <source>（</source>
        <translation> (</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>）</source>
        <translation>)</translation>
    </message>
    <message>
        <source>主窗口没有商标：请先在主窗口用“商标”按钮选择图片</source>
        <translation>The main window has no logo: choose a picture with its “Logo” button first</translation>
    </message>
    <message>
        <source>主窗口的“LoGo大小”为“无”</source>
        <translation>The main window’s “Logo size” is “None”</translation>
    </message>
    <message>
        <source>按行数、列数和纸张尺寸排列</source>
        <translation>Laid out by rows, columns and paper size</translation>
    </message>
    <message>
        <source>%1 列有 %2 个单元格含有公式（第一个是 %3），而此工作簿要求在打开时重新计算公式。Tessara 不计算公式，导入的是文件中保存的结果，它们可能已经过时。
请先用电子表格程序打开并保存该文件，再重新导入。</source>
        <translation>Column %1 has %2 cells with formulas (the first is %3), and this workbook asks for its formulas to be recalculated when opened. Tessara does not calculate formulas: it imported the results saved in the file, which may be out of date.
Open and save the file in a spreadsheet program, then import it again.</translation>
    </message>
    <message>
        <source>此 CSV 文件不是 UTF-8 编码，已按 GB 18030（GBK）编码读取：
</source>
        <translation>This CSV file is not UTF-8; it was read as GB 18030 (GBK):
</translation>
    </message>
    <message>
        <source>标签纸需要按实际尺寸输出，无法按“预览大小”保存 BMP 页面。
请在“分辨率”中选择 150～600 dpi，或使用“保存PDF”或“打印”。</source>
        <translation>Label sheets are made at their true size and cannot be saved as BMP pages at “Preview” size.
Choose 150 to 600 dpi under “Resolution”, or use “Save PDF” or “Print”.</translation>
    </message>
    <message>
        <source>%1 × %2 mm 的纸张在 %3 dpi 下为 %4 × %5 像素，超过了每边最多 %6 像素的限制。请选择较低的分辨率。</source>
        <translation>Paper of %1 × %2 mm at %3 dpi is %4 × %5 pixels, more than the limit of %6 pixels a side. Choose a lower resolution.</translation>
    </message>
    <message>
        <source>正在保存……</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>正在保存第 %1 页，共 %2 页</source>
        <translation>Saving page %1 of %2</translation>
    </message>
    <message>
        <source>已保存 %1 页，共 %2 页。</source>
        <translation>Saved %1 of %2 pages.</translation>
    </message>
    <message>
        <source>已写入 %1 个文件，位于 %2</source>
        <translation>Wrote %1 files in %2</translation>
    </message>
    <message>
        <source>
磁盘已满或无法写入，保存已停止：</source>
        <translation>
The disk is full or cannot be written; saving stopped: </translation>
    </message>
    <message>
        <source>保存已取消：</source>
        <translation>Saving cancelled: </translation>
    </message>
    <message>
        <source>没有可保存的二维码：请先导入含有内容的表格。</source>
        <translation>There are no QR codes to save: first import a sheet that holds texts.</translation>
    </message>
    <message>
        <source>正在保存第 %1 个，共 %2 个</source>
        <translation>Saving %1 of %2</translation>
    </message>
    <message>
        <source>无法编码（内容过长或含有零字符）</source>
        <translation>cannot be encoded (too long, or holds a zero character)</translation>
    </message>
    <message>
        <source>已保存 %1 个，共 %2 个。</source>
        <translation>Saved %1 of %2.</translation>
    </message>
    <message>
        <source>%1 个会被覆盖</source>
        <translation>%1 will be overwritten</translation>
    </message>
    <message>
        <source>%1 个会留在新页面旁</source>
        <translation>%1 will stay beside the new pages</translation>
    </message>
    <message>
        <source>文件夹中已有 %1 个编号页面文件，本次将写入 %2 页：其中 %3。
是否先删除这些旧的编号页面？</source>
        <translation>The folder already holds %1 numbered page files, and %2 pages will be written: of the old files %3.
Remove these old numbered pages first?</translation>
    </message>
    <message>
        <source>以下 %1 个旧的编号页面未能删除，未保存任何页面：</source>
        <translation>These %1 old numbered pages could not be removed; no page was saved:</translation>
    </message>
    <message>
        <source>保存已取消：未写入 PDF 文件。</source>
        <translation>Saving cancelled: no PDF file was written.</translation>
    </message>
    <message>
        <source>无法生成 PDF（%1）</source>
        <translation>Cannot make the PDF (%1)</translation>
    </message>
    <message>
        <source>测试页</source>
        <translation>Test page</translation>
    </message>
    <message>
        <source>打印机的纸张为 %1 × %2 mm，与页面的 %3 × %4 mm 不同。页面按实际尺寸打印，标签的位置可能不对，或有部分印不出来。
仍要打印吗？</source>
        <translation>The printer’s paper is %1 × %2 mm, not the pages’ %3 × %4 mm. The pages print at their true size, so the labels may be misplaced or partly cut off.
Print anyway?</translation>
    </message>
    <message>
        <source>无法开始打印。</source>
        <translation>Cannot start printing.</translation>
    </message>
    <message>
        <source>：无法写入</source>
        <translation>: cannot be written</translation>
    </message>
    <message>
        <source>正在打印……</source>
        <translation>Printing…</translation>
    </message>
    <message>
        <source>正在打印第 %1 页，共 %2 页</source>
        <translation>Printing page %1 of %2</translation>
    </message>
    <message>
        <source>打印已取消。</source>
        <translation>Printing cancelled.</translation>
    </message>
    <message>
        <source>打印失败：打印机未能接收全部页面。</source>
        <translation>Printing failed: the printer did not take all the pages.</translation>
    </message>
    <message>
        <source>%1 列</source>
        <translation>column %1</translation>
    </message>
    <message>
        <source>按此偏移打印时，%1 个标签中有 %2 个部分超出纸张</source>
        <translation>With this offset, %2 of the %1 labels lie partly off the paper</translation>
    </message>
    <message>
        <source>文件夹中已有 %1 个与本次保存同名的文件（本次共 %2 个）。
替换这些文件，还是跳过它们、保留原文件？</source>
        <translation>The folder already has %1 files of the names this save writes (%2 in all).
Replace those files, or skip them and keep the files as they are?</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>原数值 (12)</source>
        <translation>Number as stored (12)</translation>
    </message>
    <message>
        <source>如表格中显示</source>
        <translation>As shown</translation>
    </message>
    <message>
        <source>前 %1 条（从第 %2 行起）:</source>
        <translation>First %1 texts (from row %2):</translation>
    </message>
    <message>
        <source>（没有内容）</source>
        <translation>(nothing)</translation>
    </message>
    <message>
        <source>
数字格式为“如表格中显示”时，这些结果经单元格的数字格式显示，显示出的文字同样可能已经过时。</source>
        <translation>
With numbers &quot;as shown&quot;, those results are shown through their cells&apos; number formats, and the texts shown may be out of date as well.</translation>
    </message>
    <message>
        <source>序列号...</source>
        <translation>Serial numbers...</translation>
    </message>
    <message>
        <source>序列号：已生成 %1 条，共 %2 页</source>
        <translation>Serial numbers: %1 made, %2 pages</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial numbers</translation>
    </message>
    <message>
        <source>随机码</source>
        <translation>Random codes</translation>
    </message>
    <message>
        <source>类型:</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>{n} 为序号，{n:06} 补零到 6 位；{{ 和 }} 为花括号</source>
        <translation>{n} is the number, {n:06} pads it with zeros to 6 digits; {{ and }} are braces</translation>
    </message>
    <message>
        <source>模板:</source>
        <translation>Template:</translation>
    </message>
    <message>
        <source>起始:</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>步长:</source>
        <translation>Step:</translation>
    </message>
    <message>
        <source>长度:</source>
        <translation>Length:</translation>
    </message>
    <message>
        <source>数量:</source>
        <translation>Count:</translation>
    </message>
    <message>
        <source>%1 个 %2 位的随机码可能被猜中：最多 31^长度 / 1000 个，请加大长度。</source>
        <translation>%1 random codes of %2 characters could be guessed: at most 31^length / 1000 codes; choose a greater length.</translation>
    </message>
    <message>
        <source>模板有误：%1</source>
        <translation>The template is wrong: %1</translation>
    </message>
    <message>
        <source>无法生成随机码：%1</source>
        <translation>Cannot make the random codes: %1</translation>
    </message>
    <message>
        <source>模板中的 %1 列在每一行都是空的（是否超出了工作表的最后一列？）</source>
        <translation>Column %1 of the template is empty in every row (is it past the sheet&apos;s last column?)</translation>
    </message>
    <message>
        <source>空：所选的列</source>
        <translation>empty: the chosen column</translation>
    </message>
    <message>
        <source>{A} … {XFD} 为各列，{row} 为行号，{n} 为序号（{n:06} 补零）；{{ 和 }} 为花括号</source>
        <translation>{A} … {XFD} are the columns, {row} the row number, {n} the running number ({n:06} zero-padded); {{ and }} are braces</translation>
    </message>
    <message>
        <source>内容模板:</source>
        <translation>Data template:</translation>
    </message>
    <message>
        <source>可不填</source>
        <translation>optional</translation>
    </message>
    <message>
        <source>同内容模板，另有 {data} 为二维码内容；在“标题”选“其他列”时使用</source>
        <translation>As the data template, with {data} for the code&apos;s text; used when Caption is “Other column”</translation>
    </message>
    <message>
        <source>标题模板:</source>
        <translation>Caption template:</translation>
    </message>
    <message>
        <source>（模板有误）</source>
        <translation>(the template is wrong)</translation>
    </message>
    <message>
        <source>内容模板有误：%1</source>
        <translation>The data template is wrong: %1</translation>
    </message>
    <message>
        <source>标题模板有误：%1</source>
        <translation>The caption template is wrong: %1</translation>
    </message>
    <message>
        <source>份数:</source>
        <translation>Copies:</translation>
    </message>
</context>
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
        <source>版本号</source>
        <translation>Version</translation>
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
        <source>二维码可扫描，但余量小，仍然%1？
%2</source>
        <translation>The QR code scans, with little margin: %2.
%1 anyway?</translation>
    </message>
    <message>
        <source>等级 %1</source>
        <translation>grade %1</translation>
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
        <translation>Will not scan: %1</translation>
    </message>
    <message>
        <source>可扫描</source>
        <translation>Scans</translation>
    </message>
    <message>
        <source>可扫描，但余量小：%1</source>
        <translation>Scans, with little margin: %1</translation>
    </message>
    <message>
        <source>等级 %1</source>
        <translation>grade %1</translation>
    </message>
    <message>
        <source>扫码器显示的文字与原文不同</source>
        <translation>a reader shows other characters than the text</translation>
    </message>
    <message>
        <source>不识别 ECI 的扫码器显示的文字与原文不同</source>
        <translation>a reader shows other characters than the text, as readers that ignore its ECI do</translation>
    </message>
    <message>
        <source>以 UTF-8 编码并加上 ECI 标记</source>
        <translation>write the text as UTF-8 with its ECI</translation>
    </message>
    <message>
        <source>%1 显示“%2”</source>
        <translation>%1 shows “%2”</translation>
    </message>
    <message>
        <source>二维码超出了纸张边缘：请调整打印偏移</source>
        <translation>the symbol is cut by the paper&apos;s edge: adjust the printer offset</translation>
    </message>
</context>
<context>
    <name>ImportMessages</name>
    <message>
        <source>%1 字节</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>第 %1 行 %2 列</source>
        <translation>row %1, column %2</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>该文件</source>
        <translation>The file</translation>
    </message>
    <message>
        <source>部件%1</source>
        <translation>The part %1</translation>
    </message>
    <message>
        <source>无法按 zip 压缩包读取</source>
        <translation>it cannot be read as a zip archive</translation>
    </message>
    <message>
        <source>缺少部件%1</source>
        <translation>the part %1 is missing</translation>
    </message>
    <message>
        <source>无法打开部件%1</source>
        <translation>the part %1 cannot be opened</translation>
    </message>
    <message>
        <source>无法读取部件%1</source>
        <translation>the part %1 cannot be read</translation>
    </message>
    <message>
        <source>部件%1第 %2 行不是格式正确的 XML</source>
        <translation>line %2 of the part %1 is not well-formed XML</translation>
    </message>
    <message>
        <source>有两个部件都名为%1，无法确定应使用哪一个</source>
        <translation>two parts are named %1, so which one to use is unclear</translation>
    </message>
    <message>
        <source>%1在%2中没有对应的部件</source>
        <translation>the sheet %1 has no part of its own in %2</translation>
    </message>
    <message>
        <source>无法按 OLE2 复合文档读取</source>
        <translation>it cannot be read as an OLE2 compound document</translation>
    </message>
    <message>
        <source>Workbook 数据流的目录项无效</source>
        <translation>the directory entry of the Workbook stream is invalid</translation>
    </message>
    <message>
        <source>Workbook 数据流自称有 %1 字节，而整个文件只有 %2 字节</source>
        <translation>the Workbook stream claims %1 bytes, but the whole file has only %2 bytes</translation>
    </message>
    <message>
        <source>无法读取 Workbook 数据流</source>
        <translation>the Workbook stream cannot be read</translation>
    </message>
    <message>
        <source>Workbook 数据流是空的</source>
        <translation>the Workbook stream is empty</translation>
    </message>
    <message>
        <source>有记录头超出了数据流的末尾</source>
        <translation>a record header runs past the end of the stream</translation>
    </message>
    <message>
        <source>有记录超出了数据流的末尾</source>
        <translation>a record runs past the end of the stream</translation>
    </message>
    <message>
        <source>有字符串超出了所在记录的末尾</source>
        <translation>a string runs past the end of its record</translation>
    </message>
    <message>
        <source>工作簿数据的起点超出了数据流的末尾</source>
        <translation>the workbook data starts past the end of the stream</translation>
    </message>
    <message>
        <source>工作表数据的起点超出了数据流的末尾</source>
        <translation>the sheet data starts past the end of the stream</translation>
    </message>
    <message>
        <source>工作簿数据没有结束记录（EOF）</source>
        <translation>the workbook data has no end record (EOF)</translation>
    </message>
    <message>
        <source>工作簿的全局数据没有结束记录（EOF）</source>
        <translation>the workbook globals have no end record (EOF)</translation>
    </message>
    <message>
        <source>工作表数据没有结束记录（EOF）</source>
        <translation>the sheet data has no end record (EOF)</translation>
    </message>
    <message>
        <source>工作簿数据不是以开始记录（BOF）开头</source>
        <translation>the workbook data does not start with a begin record (BOF)</translation>
    </message>
    <message>
        <source>工作表数据不是以开始记录（BOF）开头</source>
        <translation>the sheet data does not start with a begin record (BOF)</translation>
    </message>
    <message>
        <source>工作簿数据的类型不对</source>
        <translation>the workbook data is of the wrong type</translation>
    </message>
    <message>
        <source>工作表数据的类型不对</source>
        <translation>the sheet data is of the wrong type</translation>
    </message>
    <message>
        <source>有工作表名超出了所在记录的末尾</source>
        <translation>a sheet name runs past the end of its record</translation>
    </message>
    <message>
        <source>有工作表记录（BOUNDSHEET）过短</source>
        <translation>a sheet record (BOUNDSHEET) is too short</translation>
    </message>
    <message>
        <source>有单元格记录过短</source>
        <translation>a cell record is too short</translation>
    </message>
    <message>
        <source>内容无法识别</source>
        <translation>its content cannot be recognized</translation>
    </message>
    <message>
        <source>无法打开该文件：文件不存在</source>
        <translation>The file cannot be opened: it does not exist</translation>
    </message>
    <message>
        <source>无法打开该文件：没有读取它的权限</source>
        <translation>The file cannot be opened: no permission to read it</translation>
    </message>
    <message>
        <source>无法打开该文件</source>
        <translation>The file cannot be opened</translation>
    </message>
    <message>
        <source>无法读取该文件</source>
        <translation>The file cannot be read</translation>
    </message>
    <message>
        <source>这是一个文件夹，不是文件</source>
        <translation>This is a folder, not a file</translation>
    </message>
    <message>
        <source>该文件不是普通文件（而是管道或设备），工作簿只能从磁盘上的文件读取</source>
        <translation>The file is not a regular file (but a pipe or a device); workbooks are read only from files on disk</translation>
    </message>
    <message>
        <source>该文件不是工作簿（.xlsx、.xls、.ods 或 .csv）</source>
        <translation>The file is not a workbook (.xlsx, .xls, .ods or .csv)</translation>
    </message>
    <message>
        <source>该文件是 zip 压缩包，但其中没有 _rels/.rels，不是 Excel 工作簿</source>
        <translation>The file is a zip archive without _rels/.rels, not an Excel workbook</translation>
    </message>
    <message>
        <source>该文件的 _rels/.rels 没有指明工作簿部件，不是 Excel 工作簿</source>
        <translation>The file’s _rels/.rels names no workbook part: it is not an Excel workbook</translation>
    </message>
    <message>
        <source>该文件没有 Workbook 数据流，不是 Excel 工作簿</source>
        <translation>The file has no Workbook stream: it is not an Excel workbook</translation>
    </message>
    <message>
        <source>该工作簿是 Excel 5.0/95 或更早的格式，不受支持，请另存为 .xlsx 后再导入</source>
        <translation>The workbook is in the Excel 5.0/95 format or older, which is not supported; save it as .xlsx and import that</translation>
    </message>
    <message>
        <source>该工作簿不是 Excel 97-2003（BIFF8）格式，请另存为 .xlsx 后再导入</source>
        <translation>The workbook is not in the Excel 97-2003 (BIFF8) format; save it as .xlsx and import that</translation>
    </message>
    <message>
        <source>该工作簿已加密（设有密码），请先取消密码再导入</source>
        <translation>The workbook is encrypted (has a password); remove the password, then import it</translation>
    </message>
    <message>
        <source>该文件是类型为%1的 OpenDocument 文件，不是电子表格</source>
        <translation>The file is an OpenDocument file of type %1, not a spreadsheet</translation>
    </message>
    <message>
        <source>该文件是文本文件（.csv），没有工作表，无法读取工作表%1</source>
        <translation>The file is a text file (.csv) without sheets, so the sheet %1 cannot be read</translation>
    </message>
    <message>
        <source>该工作簿没有名为%1的工作表</source>
        <translation>The workbook has no sheet named %1</translation>
    </message>
    <message>
        <source>%1不是普通工作表（而是图表或宏表等）</source>
        <translation>The sheet %1 is not a worksheet (but a chart, macro sheet or the like)</translation>
    </message>
    <message>
        <source>%1对应的部件%2不是工作表（其根元素为 &lt;%3&gt;）</source>
        <translation>The part %2 of the sheet %1 is not a worksheet (its root element is &lt;%3&gt;)</translation>
    </message>
    <message>
        <source>文件已损坏或不完整：%1</source>
        <translation>The file is damaged or incomplete: %1</translation>
    </message>
    <message>
        <source>%1含有 DOCTYPE 声明，而工作簿从不含有这种声明</source>
        <translation>%1 has a DOCTYPE declaration, which workbooks never have</translation>
    </message>
    <message>
        <source>%1第 %2 行的元素嵌套超过 %3 层</source>
        <translation>The elements on line %2 of %1 nest deeper than %3 levels</translation>
    </message>
    <message>
        <source>第 %1 行出现在第 %2 行之后（各行须按递增顺序排列，且每行只出现一次）</source>
        <translation>Row %1 comes after row %2 (rows must be in increasing order, each once)</translation>
    </message>
    <message>
        <source>行号%1超出了工作表的最后一行（第 %2 行）</source>
        <translation>The row number %1 is beyond the sheet’s last row (row %2)</translation>
    </message>
    <message>
        <source>第 %1 行超出了工作表的最后一行（第 %2 行）</source>
        <translation>Row %1 is beyond the sheet’s last row (row %2)</translation>
    </message>
    <message>
        <source>单元格%1超出了工作表的最后一列（%2 列）</source>
        <translation>The cell %1 is beyond the sheet’s last column (column %2)</translation>
    </message>
    <message>
        <source>第 %1 行有单元格超出了工作表的最后一列（%2 列）</source>
        <translation>Row %1 has a cell beyond the sheet’s last column (column %2)</translation>
    </message>
    <message>
        <source>行号%1无效</source>
        <translation>The row number %1 is invalid</translation>
    </message>
    <message>
        <source>单元格引用%1无效</source>
        <translation>The cell reference %1 is invalid</translation>
    </message>
    <message>
        <source>%1引用的共享字符串%2不存在（共享字符串表只有 %3 项）</source>
        <translation>The shared string %2 that %1 refers to does not exist (the shared string table has only %3 entries)</translation>
    </message>
    <message>
        <source>%1引用的共享字符串 %2 不存在（共享字符串表只有 %3 项）</source>
        <translation>The shared string %2 that %1 refers to does not exist (the shared string table has only %3 entries)</translation>
    </message>
    <message>
        <source>%1的值%2不是数字</source>
        <translation>The value %2 of %1 is not a number</translation>
    </message>
    <message>
        <source>%1的值%2不是逻辑值</source>
        <translation>The value %2 of %1 is not a Boolean</translation>
    </message>
    <message>
        <source>%1的值%2不是 ISO 8601 格式的日期</source>
        <translation>The value %2 of %1 is not an ISO 8601 date</translation>
    </message>
    <message>
        <source>第 %1 行既不是 UTF-8 文本，也不是 GBK 或 GB 18030 文本（请将文件另存为“CSV UTF-8”格式）</source>
        <translation>Line %1 is neither UTF-8 nor GBK or GB 18030 text (save the file as “CSV UTF-8”)</translation>
    </message>
    <message>
        <source>第 %1 行的重复次数%2无效</source>
        <translation>The repeat count %2 on row %1 is invalid</translation>
    </message>
    <message>
        <source>部件%1解压后超过 %2</source>
        <translation>The part %1 is larger than %2 uncompressed</translation>
    </message>
    <message>
        <source>Workbook 数据流超过 %1</source>
        <translation>The Workbook stream is larger than %1</translation>
    </message>
    <message>
        <source>共享字符串表超过 %1 项</source>
        <translation>The shared string table has more than %1 entries</translation>
    </message>
    <message>
        <source>共享字符串合计超过 %1</source>
        <translation>The shared strings together are larger than %1</translation>
    </message>
    <message>
        <source>A 列的文本合计超过 %1</source>
        <translation>The texts of the column together are larger than %1</translation>
    </message>
    <message>
        <source>%1的内容超过 %2</source>
        <translation>The content of %1 is larger than %2</translation>
    </message>
    <message>
        <source>第 %1 行的第 %2 个字段超过 %3</source>
        <translation>Field %2 on line %1 is larger than %3</translation>
    </message>
    <message>
        <source>第 %1 行的第一个字段超过 %2</source>
        <translation>The first field on line %1 is larger than %2</translation>
    </message>
    <message>
        <source>导入该文件需要超过 %1 的内存（共享字符串与 A 列文本合计）</source>
        <translation>Importing the file needs more than %1 of memory (shared strings and the column’s texts together)</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>Not enough memory</translation>
    </message>
    <message>
        <source>无法导入该文件</source>
        <translation>The file cannot be imported</translation>
    </message>
    <message>
        <source>导入失败：%1：%2。未导入任何内容。</source>
        <translation>Import failed: %1: %2. Nothing was imported.</translation>
    </message>
    <message>
        <source>%1 列和 %2 列</source>
        <translation>Columns %1 and %2</translation>
    </message>
    <message>
        <source>%1 列</source>
        <translation>Column %1</translation>
    </message>
    <message>
        <source>带前导零显示</source>
        <translation>shown with leading zeros</translation>
    </message>
    <message>
        <source>显示为日期</source>
        <translation>shown as dates</translation>
    </message>
    <message>
        <source>显示为时间</source>
        <translation>shown as times</translation>
    </message>
    <message>
        <source>显示为百分比</source>
        <translation>shown as percentages</translation>
    </message>
    <message>
        <source>显示为货币</source>
        <translation>shown as currency</translation>
    </message>
    <message>
        <source>以其他格式显示</source>
        <translation>shown in other formats</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1等</source>
        <translation>%1 ...</translation>
    </message>
    <message>
        <source>%1有 %2 个单元格是错误值（%3）：它们的标签显示错误值本身（如 #N/A）。</source>
        <translation>%1: %2 error cells (%3); their labels show the error&apos;s text (such as #N/A).</translation>
    </message>
    <message>
        <source>%1有 %2 个单元格是错误值（%3）：它们的标签为空。</source>
        <translation>%1: %2 error cells (%3); their labels are blank.</translation>
    </message>
    <message>
        <source>%1的数字在表格中%2（第 %3 行：表格中显示为 %4，导入为 %5）。若要按表格中的样子导入，请在导入设置的“数字格式”中选择“如表格中显示”。</source>
        <translation>%1 holds numbers %2 in the sheet (row %3: shown as %4, imported as %5). To import them as the sheet shows them, choose “As shown” under “Numbers” in the import settings.</translation>
    </message>
    <message>
        <source>第 %1 行</source>
        <comment>one row</comment>
        <translation>row %1</translation>
    </message>
    <message>
        <source>第 %1 行</source>
        <comment>several rows</comment>
        <translation>rows %1</translation>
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
<context>
    <name>SymbolLists</name>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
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
</context>
<context>
    <name>WriteFailure</name>
    <message>
        <source>同名的设备或管道已存在</source>
        <translation>A device or pipe of that name exists</translation>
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
</TS>
