<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AppPaths</name>
    <message>
        <source>cannot create the folder %1</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>The settings were copied from %1 to %2, where this version keeps them. The old file stays and is no longer read.</source>
        <translation>设置已从 %1 复制到 %2（本版本在此保存设置）。旧文件保留，但不再读取。</translation>
    </message>
    <message>
        <source>The settings in %1 could not be copied to %2 (%3); this run starts with the default settings.</source>
        <translation>无法将 %1 中的设置复制到 %2（%3），本次以默认设置运行。</translation>
    </message>
    <message>
        <source>Scene files stay in %1; new ones are kept in %2.</source>
        <translation>原有场景文件仍在 %1，新的场景文件保存在 %2。</translation>
    </message>
</context>
<context>
    <name>Backup</name>
    <message>
        <source>%1 is missing.</source>
        <translation>缺少 %1。</translation>
    </message>
    <message>
        <source>%1 must hold %2 bytes in hex (&quot;00 1F ...&quot;), it holds %3.</source>
        <translation>%1 必须包含 %2 个十六进制字节（“00 1F ...”），实际为 %3 个。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a byte in hex.</source>
        <translation>%1：“%2”不是十六进制字节。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a number.</source>
        <translation>%1：“%2”不是数字。</translation>
    </message>
    <message>
        <source>%1: %2 is out of range (%3 to %4).</source>
        <translation>%1：%2 超出范围（%3 至 %4）。</translation>
    </message>
    <message>
        <source>The file %1 cannot be used: %2</source>
        <translation>无法使用文件 %1：%2</translation>
    </message>
    <message>
        <source>The file %1 cannot be written: %2</source>
        <translation>无法写入文件 %1：%2</translation>
    </message>
    <message>
        <source>%1 is missing: this is not a device backup file.</source>
        <translation>缺少 %1：这不是设备备份文件。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a version word (0x0000 to 0xFFFF).</source>
        <translation>%1：“%2”不是有效的版本号（0x0000 至 0xFFFF）。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; must be 0 or 1.</source>
        <translation>%1：“%2”必须为 0 或 1。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a time of 0 to 65535 ms.</source>
        <translation>%1：“%2”不是 0 至 65535 ms 的时间。</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1: file %2, device %3</source>
        <translation>%1：文件 %2，设备 %3</translation>
    </message>
    <message>
        <source>%1: file &quot;%2&quot;, device &quot;%3&quot;</source>
        <translation>%1：文件“%2”，设备“%3”</translation>
    </message>
    <message>
        <source>Stopped before the end: the device was not read or written completely.</source>
        <translation>未完成即已停止：设备没有被完整读取或写入。</translation>
    </message>
    <message>
        <source>Command line %1 of the device cannot be read as commands: %2</source>
        <translation>设备的指令行 %1 无法解析为指令：%2</translation>
    </message>
    <message>
        <source>CMD_LIST/CmdLine%1 does not fit this device: %2</source>
        <translation>CMD_LIST/CmdLine%1 不适合此设备：%2</translation>
    </message>
    <message>
        <source>%1: format version &quot;%2&quot; is not known to this program (it reads versions %3 and %4).</source>
        <translation>%1：本程序不认识格式版本“%2”（本程序可读取版本 %3 和 %4）。</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a list of command line numbers (1 to 32, ascending, separated by &quot;,&quot;).</source>
        <translation>%1：“%2”不是指令行编号列表（1 至 32，升序，以“,”分隔）。</translation>
    </message>
    <message>
        <source>%1 is given, but the format version is not %2.</source>
        <translation>给出了 %1，但格式版本不是 %2。</translation>
    </message>
    <message>
        <source>%1 is given twice (lines %2 and %3): the file must hold one value for each key.</source>
        <translation>%1 出现了两次（第 %2 行和第 %3 行）：文件中每个键只能有一个值。</translation>
    </message>
    <message>
        <source>%1 holds %2 characters; the command list takes at most %3.</source>
        <translation>%1 有 %2 个字符；指令列表最多容纳 %3 个字符。</translation>
    </message>
    <message>
        <source>it is not text in an encoding this program reads (UTF-8, the ANSI code page, or UTF-16 with a byte order mark).</source>
        <translation>它不是本程序可读取的编码的文本（UTF-8、ANSI 代码页，或带字节顺序标记的 UTF-16）。</translation>
    </message>
    <message>
        <source>CMD_LIST: %1 could not be read back whole (the device sent only part of them), so they were not verified.</source>
        <translation>CMD_LIST：%1 无法完整读回（设备只发送了其中一部分），因此未能校验。</translation>
    </message>
</context>
<context>
    <name>ByteStream</name>
    <message>
        <source>The synchronization header cannot exceed 8 bytes!!</source>
        <translation>帧头不能超过 8 个字节！</translation>
    </message>
    <message>
        <source>Ch%1--&gt;Ch%2</source>
        <translation>通道 %1--&gt;%2</translation>
    </message>
</context>
<context>
    <name>CommandBuilder</name>
    <message>
        <source>The MIDI channel runs from 1 to 16.</source>
        <translation>MIDI 通道范围为 1 至 16。</translation>
    </message>
    <message>
        <source>MIDI values run from 0 to 127.</source>
        <translation>MIDI 数值范围为 0 至 127。</translation>
    </message>
    <message>
        <source>Unknown MIDI message.</source>
        <translation>未知的 MIDI 消息。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number.</source>
        <translation>“%1”不是数字。</translation>
    </message>
    <message>
        <source>An address runs from 0 to 65535.</source>
        <translation>地址范围为 0 至 65535。</translation>
    </message>
    <message>
        <source>A number counted from 1 runs from 1 to 65536.</source>
        <translation>从 1 起计的编号范围为 1 至 65536。</translation>
    </message>
    <message>
        <source>A holding register number runs from 40001 to 49999 (or 400001 to 465536).</source>
        <translation>保持寄存器编号范围为 40001 至 49999（或 400001 至 465536）。</translation>
    </message>
    <message>
        <source>A coil number runs from 00001 to 65536.</source>
        <translation>线圈编号范围为 00001 至 65536。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a coil state (1 or 0, ON or OFF).</source>
        <translation>“%1”不是线圈状态（1 或 0，ON 或 OFF）。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a register value (0 to 65535, or 0x0000 to 0xFFFF).</source>
        <translation>“%1”不是寄存器值（0 至 65535，或 0x0000 至 0xFFFF）。</translation>
    </message>
    <message>
        <source>Enter the value to write.</source>
        <translation>请输入要写入的值。</translation>
    </message>
    <message>
        <source>This function writes one value.</source>
        <translation>此功能码只写入一个值。</translation>
    </message>
    <message>
        <source>The slave address runs from 1 to 247.</source>
        <translation>从站地址范围为 1 至 247。</translation>
    </message>
    <message>
        <source>One request writes at most %1 values.</source>
        <translation>一条请求最多写入 %1 个值。</translation>
    </message>
    <message>
        <source>The values run past the last address, 65535.</source>
        <translation>这些值超出了最后一个地址 65535。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written in the device&apos;s code page (%2).</source>
        <translation>“%1”无法用设备的代码页（%2）表示。</translation>
    </message>
    <message>
        <source>The text cannot be written in the device&apos;s code page (%1).</source>
        <translation>该文字无法用设备的代码页（%1）表示。</translation>
    </message>
    <message>
        <source>\x takes two hex digits (\x0D).</source>
        <translation>\x 后须跟两位十六进制数字（\x0D）。</translation>
    </message>
    <message>
        <source>Unknown escape &quot;\%1&quot;: use \r, \n, \t, \\ or \xHH.</source>
        <translation>未知的转义“\%1”：请使用 \r、\n、\t、\\ 或 \xHH。</translation>
    </message>
    <message>
        <source>Enter the text to send.</source>
        <translation>请输入要发送的文字。</translation>
    </message>
    <message>
        <source>Enter the bytes in hex (55 AA 01).</source>
        <translation>请以十六进制输入字节（55 AA 01）。</translation>
    </message>
    <message>
        <source>There is no command to add.</source>
        <translation>没有可添加的指令。</translation>
    </message>
    <message>
        <source>The line&apos;s text is not a valid command: %1</source>
        <translation>该行内容不是有效指令：%1</translation>
    </message>
    <message>
        <source>The command does not fit: the line would use %1 of its %2 command-area bytes (each command takes one byte more for its length). %3</source>
        <translation>指令放不下：添加后该行将占用指令区 %2 字节中的 %1 字节（每条指令另占 1 字节记录长度）。%3</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Interrupted: the job was cancelled.</source>
        <translation>已中断：任务已取消。</translation>
    </message>
    <message>
        <source>Unknown running mode %1.</source>
        <translation>未知的运行模式 %1。</translation>
    </message>
    <message>
        <source>Model: %1</source>
        <translation>型号：%1</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>版本：%1</translation>
    </message>
    <message>
        <source>Serial: %1</source>
        <translation>序列号：%1</translation>
    </message>
    <message>
        <source>Manufacturer: %1</source>
        <translation>制造商：%1</translation>
    </message>
    <message>
        <source>Path: %1</source>
        <translation>路径：%1</translation>
    </message>
    <message>
        <source>Command area limit: %1</source>
        <translation>指令区上限：%1</translation>
    </message>
    <message>
        <source>unknown settings group &apos;%1&apos; (serial, switch, stream or modbus)</source>
        <translation>未知的参数组“%1”（serial、switch、stream 或 modbus）</translation>
    </message>
    <message>
        <source>The device was saved in %1.</source>
        <translation>设备已备份到 %1。</translation>
    </message>
    <message>
        <source>The backup comes from a %1, the device is a %2: nothing was written (--force restores it anyway).</source>
        <translation>备份来自 %1，设备是 %2：未写入任何内容（使用 --force 仍然恢复）。</translation>
    </message>
    <message numerus="yes">
        <source>Verify failed: %n value(s) read back differ from the backup.</source>
        <translation>
            <numerusform>校验失败：读回的 %n 个值与备份不同。</numerusform>
        </translation>
    </message>
    <message>
        <source>The backup %1 was written into the device and read back unchanged.</source>
        <translation>备份 %1 已写入设备，读回无差异。</translation>
    </message>
    <message>
        <source>The device left the bus.</source>
        <translation>设备已断开连接。</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n line(s) hold no valid command; nothing was burnt.</source>
        <translation>
            <numerusform>%1：%n 行没有有效指令，未写入设备。</numerusform>
        </translation>
    </message>
    <message>
        <source>The device did not come back in its upgrade loader.</source>
        <translation>设备未能进入升级引导程序（未重新连接）。</translation>
    </message>
    <message>
        <source>factory-reset erases every setting and command line of the device and needs --yes. Back it up first with: dalvo-config backup FILE</source>
        <translation>factory-reset 会清除设备的全部参数和指令行，需要 --yes。请先备份：dalvo-config backup FILE</translation>
    </message>
    <message>
        <source>Interrupted.</source>
        <translation>已中断。</translation>
    </message>
    <message>
        <source>No converter at %1 (dalvo-config list shows those present).</source>
        <translation>%1 处没有转换器（dalvo-config list 列出已连接的转换器）。</translation>
    </message>
    <message>
        <source>The device at %1 cannot be reached: %2.</source>
        <translation>无法连接 %1 处的设备：%2。</translation>
    </message>
    <message>
        <source>--wait: &quot;%1&quot; is not a number of seconds (0 to %2)</source>
        <translation>--wait：“%1”不是秒数（0 至 %2）</translation>
    </message>
    <message>
        <source>The backup %1 was written into the device, but not all of it could be verified: %2</source>
        <translation>备份 %1 已写入设备，但未能全部校验：%2</translation>
    </message>
    <message>
        <source>No converter there yet; waiting up to %1 s for one (--wait).</source>
        <translation>尚未找到转换器；最多等待 %1 秒（--wait）。</translation>
    </message>
    <message>
        <source>The device has not come back from its restart within %1 s.</source>
        <translation>设备重启后 %1 秒内没有重新连接。</translation>
    </message>
    <message>
        <source>restore: --dry-run and --each cannot be given together</source>
        <translation>restore：--dry-run 与 --each 不能同时使用</translation>
    </message>
    <message>
        <source>Dry run: the device already holds what the backup %1 holds; nothing was written.</source>
        <translation>模拟运行：设备内容已与备份 %1 一致；未写入任何数据。</translation>
    </message>
    <message numerus="yes">
        <source>Dry run: a restore of %1 would change %n value(s); nothing was written.</source>
        <translation>
            <numerusform>模拟运行：恢复 %1 将改变 %n 个值；未写入任何数据。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Verify: %n value(s) of the device differ from the backup %1.</source>
        <translation>
            <numerusform>校验：设备中有 %n 个值与备份 %1 不同。</numerusform>
        </translation>
    </message>
    <message>
        <source>The device holds what the backup %1 holds.</source>
        <translation>设备内容与备份 %1 一致。</translation>
    </message>
    <message>
        <source>Waiting for converters: each %1 plugged in is restored from %2 and verified. Ctrl+C ends.</source>
        <translation>等待转换器：每台插入的 %1 都将从 %2 恢复并校验。按 Ctrl+C 结束。</translation>
    </message>
    <message>
        <source>Restoring %1</source>
        <translation>正在恢复 %1</translation>
    </message>
    <message>
        <source>No converter with the serial number %1 (dalvo-config list shows those present).</source>
        <translation>没有序列号为 %1 的转换器（dalvo-config list 列出已连接的转换器）。</translation>
    </message>
    <message>
        <source>Using the converter %1</source>
        <translation>使用转换器 %1</translation>
    </message>
    <message>
        <source>Several converters found; pick one with --device serial:NUMBER or a path: %1</source>
        <translation>找到多台转换器；请用 --device serial:序列号 或路径选择一台：%1</translation>
    </message>
    <message>
        <source>Several converters have this serial number; pick one with --device and its path: %1</source>
        <translation>多台转换器具有此序列号；请用 --device 加路径选择一台：%1</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>标准输入</translation>
    </message>
    <message>
        <source>Standard input cannot be read: no temporary file can be made.</source>
        <translation>无法读取标准输入：无法创建临时文件。</translation>
    </message>
    <message>
        <source>Standard input cannot be read: %1</source>
        <translation>无法读取标准输入：%1</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>标准输出</translation>
    </message>
    <message>
        <source>Standard output cannot be written: no temporary file can be made.</source>
        <translation>无法写入标准输出：无法创建临时文件。</translation>
    </message>
    <message>
        <source>Standard output cannot be written: %1</source>
        <translation>无法写入标准输出：%1</translation>
    </message>
    <message>
        <source>Standard output cannot be written.</source>
        <translation>无法写入标准输出。</translation>
    </message>
    <message>
        <source>The device was saved in %1, but not completely: %2 came back incomplete (the device sent only part of their commands). The file holds their commands that came whole and names these lines; restore refuses them without --force.</source>
        <translation>设备已备份到 %1，但不完整：%2 读回不完整（设备只发送了其中部分指令）。文件保存了完整读回的指令并注明了这些行；不加 --force 时恢复会拒绝这些行。</translation>
    </message>
    <message>
        <source>The backup names %1 as incomplete: the device it was made from sent only part of their commands. Nothing was written (--force restores these lines as they are in the file).</source>
        <translation>该备份注明 %1 不完整：制作备份的设备只发送了其中部分指令。未写入任何内容（加 --force 则按文件中的内容恢复这些行）。</translation>
    </message>
    <message>
        <source>Stopping after the unit in work has been restored and verified (Ctrl+C again ends at once and leaves it half-written).</source>
        <translation>将在当前这台恢复并校验完成后停止（再按一次 Ctrl+C 立即结束，这台设备将只写入一部分）。</translation>
    </message>
    <message>
        <source>Ended at once: the %1 with serial number %2 is half-written; restore it again.</source>
        <translation>已立即结束：序列号为 %2 的 %1 只写入了一部分，请重新恢复。</translation>
    </message>
    <message>
        <source>%1 names %2 as incomplete: the device it was read from sent only part of them, so the file does not hold them whole. Nothing was burnt (--force burns the file as it is).</source>
        <translation>%1 注明 %2 不完整：读取它的设备只发送了其中一部分，因此文件中没有完整的内容。未写入设备（加 --force 则按文件原样写入）。</translation>
    </message>
    <message>
        <source>%1 was saved without %2, which came back incomplete; the file names them, and burn refuses it without --force.</source>
        <translation>%1 已保存，但不含读回不完整的 %2；文件注明了这些行，不加 --force 时 burn 会拒绝该文件。</translation>
    </message>
    <message>
        <source>HEX: %1</source>
        <translation>HEX：%1</translation>
    </message>
    <message>
        <source>HEX holds no bytes to send.</source>
        <translation>HEX 中没有要发送的字节。</translation>
    </message>
    <message>
        <source>--interval: &quot;%1&quot; is not a pause in ms (0 to %2)</source>
        <translation>--interval：“%1”不是以 ms 计的间隔（0 至 %2）</translation>
    </message>
    <message>
        <source>HEX holds no bytes to read.</source>
        <translation>HEX 中没有可解读的字节。</translation>
    </message>
    <message>
        <source>new: &quot;%1&quot; is not a model of the family</source>
        <translation>new：“%1”不是本系列的型号</translation>
    </message>
    <message>
        <source>--firmware: &quot;%1&quot; is not a firmware version (1.5, or a version word such as 0x0105)</source>
        <translation>--firmware：“%1”不是有效的固件版本（1.5，或版本号如 0x0105）</translation>
    </message>
    <message>
        <source>A new configuration for %1 %2 was saved in %3.</source>
        <translation>%1 %2 的新配置已保存到 %3。</translation>
    </message>
    <message>
        <source>The converter&apos;s loader sent no valid report on the image it received. The converter waits in its upgrade loader: start the upgrade again.</source>
        <translation>转换器的升级引导程序未对收到的固件返回有效结果。转换器停留在升级引导程序中：请重新开始升级。</translation>
    </message>
</context>
<context>
    <name>CommandList</name>
    <message>
        <source>1CH Mode</source>
        <translation>1 通道模式</translation>
    </message>
    <message>
        <source>2CH Mode</source>
        <translation>2 通道模式</translation>
    </message>
    <message>
        <source>4CH Mode</source>
        <translation>4 通道模式</translation>
    </message>
    <message>
        <source>8CH Mode</source>
        <translation>8 通道模式</translation>
    </message>
    <message>
        <source>16CH Mode</source>
        <translation>16 通道模式</translation>
    </message>
    <message>
        <source>There are %1 command lines</source>
        <translation>共有 %1 行指令</translation>
    </message>
    <message>
        <source><byte value="xd"/>
1 line left out: its command text is not valid</source>
        <translation><byte value="xd"/>
有 1 行未载入：其指令内容无效</translation>
    </message>
    <message>
        <source><byte value="xd"/>
%1 lines left out: their command text is not valid</source>
        <translation><byte value="xd"/>
有 %1 行未载入：其指令内容无效</translation>
    </message>
    <message>
        <source>The command is too long!! error</source>
        <translation>指令过长！</translation>
    </message>
    <message>
        <source>the existing file cannot be read</source>
        <translation>无法读取已有的文件</translation>
    </message>
    <message>
        <source>This is not a command list file: it has no [CMD_LIST] section with command lines (CmdLine1 ... CmdLine32).</source>
        <translation>这不是指令列表文件：文件中没有带指令行（CmdLine1 ... CmdLine32）的 [CMD_LIST] 段。</translation>
    </message>
    <message>
        <source>Start burning command list!!!</source>
        <translation>开始将指令列表写入设备。</translation>
    </message>
    <message>
        <source>Send all command lines! Burning command list to device successfully!</source>
        <translation>全部指令行已发送，指令列表已写入设备。</translation>
    </message>
    <message>
        <source>USB communication timeout error! Burning list failed!</source>
        <translation>USB 通信超时，指令列表写入设备失败。</translation>
    </message>
    <message>
        <source>Read command list completed!</source>
        <translation>指令列表读取完成。</translation>
    </message>
    <message>
        <source>USB communication timeout error! Reading list failed!</source>
        <translation>USB 通信超时，指令列表读取失败。</translation>
    </message>
    <message>
        <source>Command line %1 came back incomplete: the device sent only part of its commands, so the line was not taken.</source>
        <translation>指令行 %1 读回不完整：设备只发送了其中部分指令，因此未采用该行。</translation>
    </message>
    <message>
        <source>The device refused the command list (status %1): burning list failed!</source>
        <translation>设备拒绝了指令列表（状态 %1）：写入设备失败！</translation>
    </message>
    <message>
        <source>command line %1</source>
        <translation>指令行 %1</translation>
    </message>
    <message>
        <source>command lines %1</source>
        <translation>指令行 %1</translation>
    </message>
    <message>
        <source>%1/%2: &quot;%3&quot; is not a list of command line numbers (1 to 32, ascending, separated by &quot;,&quot;).</source>
        <translation>%1/%2：“%3”不是指令行编号列表（1 至 32，升序，以“,”分隔）。</translation>
    </message>
    <message>
        <source>Burning cancelled: no command line was written.</source>
        <translation>写入已取消：没有写入任何指令行。</translation>
    </message>
    <message numerus="yes">
        <source>Burning cancelled: %n command line(s) written (%1); the others were not.</source>
        <translation>
            <numerusform>写入已取消：已写入 %n 行指令（%1），其余未写入。</numerusform>
        </translation>
    </message>
    <message>
        <source>Reading command list cancelled: the list was left as it was.</source>
        <translation>读取指令列表已取消：指令列表保持不变。</translation>
    </message>
</context>
<context>
    <name>CommandReading</name>
    <message>
        <source>Modbus slave %1 read coils from %2 (address %3), count %4</source>
        <translation>Modbus 从站 %1 读线圈，自 %2 起（地址 %3），数量 %4</translation>
    </message>
    <message>
        <source>Modbus slave %1 read discrete inputs from %2 (address %3), count %4</source>
        <translation>Modbus 从站 %1 读离散输入，自 %2 起（地址 %3），数量 %4</translation>
    </message>
    <message>
        <source>Modbus slave %1 read holding registers from %2 (address %3), count %4</source>
        <translation>Modbus 从站 %1 读保持寄存器，自 %2 起（地址 %3），数量 %4</translation>
    </message>
    <message>
        <source>Modbus slave %1 read input registers from %2 (address %3), count %4</source>
        <translation>Modbus 从站 %1 读输入寄存器，自 %2 起（地址 %3），数量 %4</translation>
    </message>
    <message>
        <source>Modbus slave %1 write coil %2 (address %3) = %4</source>
        <translation>Modbus 从站 %1 写线圈 %2（地址 %3）= %4</translation>
    </message>
    <message>
        <source>Modbus slave %1 write register %2 (address %3) = %4</source>
        <translation>Modbus 从站 %1 写寄存器 %2（地址 %3）= %4</translation>
    </message>
    <message>
        <source>Modbus slave %1 write coils from %2 (address %3) = %4</source>
        <translation>Modbus 从站 %1 写多个线圈，自 %2 起（地址 %3）= %4</translation>
    </message>
    <message>
        <source>Modbus slave %1 write registers from %2 (address %3) = %4</source>
        <translation>Modbus 从站 %1 写多个寄存器，自 %2 起（地址 %3）= %4</translation>
    </message>
    <message>
        <source>%1, CRC correct</source>
        <translation>%1，CRC 正确</translation>
    </message>
    <message>
        <source>%1, CRC wrong (should be %2)</source>
        <translation>%1，CRC 错误（应为 %2）</translation>
    </message>
    <message>
        <source>MIDI ch %1 note off %2 velocity %3</source>
        <translation>MIDI 通道 %1 音符关 %2 力度 %3</translation>
    </message>
    <message>
        <source>MIDI ch %1 note on %2 velocity %3</source>
        <translation>MIDI 通道 %1 音符开 %2 力度 %3</translation>
    </message>
    <message>
        <source>MIDI ch %1 key pressure %2 = %3</source>
        <translation>MIDI 通道 %1 复音触后 %2 = %3</translation>
    </message>
    <message>
        <source>MIDI ch %1 all notes off</source>
        <translation>MIDI 通道 %1 全部音符关</translation>
    </message>
    <message>
        <source>MIDI ch %1 control change %2 = %3</source>
        <translation>MIDI 通道 %1 控制变化 %2 = %3</translation>
    </message>
    <message>
        <source>MIDI ch %1 program change %2</source>
        <translation>MIDI 通道 %1 音色切换 %2</translation>
    </message>
    <message>
        <source>MIDI ch %1 channel pressure %2</source>
        <translation>MIDI 通道 %1 通道触后 %2</translation>
    </message>
    <message>
        <source>MIDI ch %1 pitch bend %2</source>
        <translation>MIDI 通道 %1 弯音 %2</translation>
    </message>
    <message>
        <source>text &quot;%1&quot;</source>
        <translation>文字“%1”</translation>
    </message>
    <message>
        <source>hex %1</source>
        <translation>十六进制 %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is read as %2: did you mean %3?</source>
        <translation>“%1”被读作 %2：是否想输入 %3？</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is read as %2: write each byte as two hex digits.</source>
        <translation>“%1”被读作 %2：每个字节请写成两位十六进制数字。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a hex digit: to send text, use Build... &gt; Text</source>
        <translation>“%1”不是十六进制数字：要发送文字，请使用“生成指令...”&gt;“文字”</translation>
    </message>
    <message>
        <source>Line %1 holds commands but is not ticked: the device does not send them.</source>
        <translation>指令行 %1 有指令但未勾选：设备不会发送这些指令。</translation>
    </message>
</context>
<context>
    <name>CommandText</name>
    <message>
        <source>Illegal characters!</source>
        <translation>非法字符！</translation>
    </message>
    <message>
        <source>Too many bytes! At most 255 bytes can be read at a time.</source>
        <translation>字节太多！一次最多只能读取 255 个字节。</translation>
    </message>
    <message>
        <source>The command is too long!!Supports up to 51 bytes,V1.5 MaxLen=</source>
        <translation>指令过长！最多支持 51 个字节，V1.5 最大长度=</translation>
    </message>
    <message>
        <source>The command is too long!!You can upgrade to V1.5, Supports up to 51 bytes;The current version supports MaxLen=</source>
        <translation>指令过长！可升级到 V1.5（最多支持 51 个字节）；当前版本支持的最大长度=</translation>
    </message>
    <message>
        <source>%1 Bytes</source>
        <translation>%1 字节</translation>
    </message>
</context>
<context>
    <name>ConfigTarget</name>
    <message>
        <source>Serial and general settings</source>
        <translation>串口及通用参数</translation>
    </message>
    <message>
        <source>Switch input settings</source>
        <translation>开关输入参数</translation>
    </message>
    <message>
        <source>DMX to serial stream settings</source>
        <translation>DMX 转串口输出数据帧参数</translation>
    </message>
    <message>
        <source>Modbus RTU master settings</source>
        <translation>Modbus RTU 主站模式参数</translation>
    </message>
    <message>
        <source>%1 stored in the configuration (not sent to a converter).</source>
        <translation>%1已保存到配置中（未发送到转换器）。</translation>
    </message>
    <message>
        <source>%1 shown from the configuration.</source>
        <translation>已显示配置中的%1。</translation>
    </message>
</context>
<context>
    <name>Device</name>
    <message>
        <source>USB device Connected-OK！<byte value="xd"/>
Model：</source>
        <translation>USB 设备已连接！<byte value="xd"/>
型号：</translation>
    </message>
    <message>
        <source>it did not say who it is within %1 s</source>
        <translation>设备在 %1 秒内没有报告身份</translation>
    </message>
    <message>
        <source>it closed the connection before saying who it is</source>
        <translation>设备在报告身份之前关闭了连接</translation>
    </message>
    <message>
        <source>its identity line is not valid</source>
        <translation>设备的身份信息无效</translation>
    </message>
    <message>
        <source>USB device found, but it cannot be opened: no access to %1.<byte value="xd"/>
Install the udev rule 70-dalvo-config.rules (sudo cmake --install, or copy it to /etc/udev/rules.d/), run: sudo udevadm control --reload &amp;&amp; sudo udevadm trigger, then plug the device in again.</source>
        <translation>已找到 USB 设备，但无法打开：没有 %1 的访问权限。<byte value="xd"/>
请安装 udev 规则 70-dalvo-config.rules（sudo cmake --install，或复制到 /etc/udev/rules.d/），运行：sudo udevadm control --reload &amp;&amp; sudo udevadm trigger，然后重新插上设备。</translation>
    </message>
    <message>
        <source>USB device found, but it cannot be opened (%1). Is another program using it?</source>
        <translation>已找到 USB 设备，但无法打开（%1）。是否有其他程序正在使用它？</translation>
    </message>
    <message>
        <source>USB Device DMX512+Uart+MIDI+SW Configure</source>
        <translation>DMX512+串口+MIDI+开关 USB 设备配置工具</translation>
    </message>
    <message>
        <source>USB device not found!</source>
        <translation>未找到 USB 设备！</translation>
    </message>
    <message>
        <source>Running...!!! Operation not allowed!!!</source>
        <translation>正在执行其他操作，请稍后再试。</translation>
    </message>
    <message>
        <source><byte value="xd"/>
SN: </source>
        <translation><byte value="xd"/>
序列号：</translation>
    </message>
    <message>
        <source>%1 (&quot;%2&quot; is not a whole number from 0 to 65535)</source>
        <translation>%1（“%2”不是 0 到 65535 之间的整数）</translation>
    </message>
    <message>
        <source>%1 (&quot;%2&quot; is not a text)</source>
        <translation>%1（“%2”不是文本）</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
</context>
<context>
    <name>EachUnitRestore</name>
    <message>
        <source>it cannot be opened (no access)</source>
        <translation>无法打开（无访问权限）</translation>
    </message>
    <message>
        <source>it could not be opened (it left, or it is not one of ours)</source>
        <translation>无法打开（已拔出，或不是本系列设备）</translation>
    </message>
    <message>
        <source>unplugged during the restore</source>
        <translation>恢复过程中被拔出</translation>
    </message>
    <message>
        <source>interrupted during the restore</source>
        <translation>恢复过程中被中断</translation>
    </message>
    <message>
        <source>done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>失败：%1</translation>
    </message>
    <message>
        <source>skipped: another model</source>
        <translation>跳过：型号不同</translation>
    </message>
    <message>
        <source>skipped: already done</source>
        <translation>跳过：已完成</translation>
    </message>
    <message>
        <source>Done %1, failed %2, skipped %3.</source>
        <translation>完成 %1，失败 %2，跳过 %3。</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>cannot write %1 to the disk</source>
        <translation>无法将 %1 写入磁盘</translation>
    </message>
    <message>
        <source>cannot replace %1</source>
        <translation>无法替换 %1</translation>
    </message>
    <message>
        <source>a device backup</source>
        <translation>设备备份</translation>
    </message>
    <message>
        <source>a command list</source>
        <translation>指令列表</translation>
    </message>
    <message>
        <source>a settings file</source>
        <translation>设置文件</translation>
    </message>
    <message>
        <source>the tool&apos;s settings</source>
        <translation>本工具的设置</translation>
    </message>
    <message>
        <source>a scene file</source>
        <translation>场景文件</translation>
    </message>
    <message>
        <source>a firmware image</source>
        <translation>固件文件</translation>
    </message>
    <message>
        <source>a device state file</source>
        <translation>设备状态文件</translation>
    </message>
    <message>
        <source>The file %1 does not exist.</source>
        <translation>文件 %1 不存在。</translation>
    </message>
    <message>
        <source>%1 is not a regular file (a folder, a device or a pipe): it was not read.</source>
        <translation>%1 不是普通文件（而是文件夹、设备或管道）：未读取。</translation>
    </message>
    <message>
        <source>The file %1 is too large for %2 (%3 bytes; at most %4 are read): it was not read.</source>
        <translation>文件 %1 过大，不能作为%2读取（%3 字节；最多读取 %4 字节）。</translation>
    </message>
    <message>
        <source>The file %1 cannot be read.</source>
        <translation>无法读取文件 %1。</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>a pipe</source>
        <translation>管道</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>套接字</translation>
    </message>
    <message>
        <source>a device, a pipe or a socket</source>
        <translation>设备、管道或套接字</translation>
    </message>
    <message>
        <source>no file name given</source>
        <translation>未给出文件名</translation>
    </message>
    <message>
        <source>its symbolic links go round: nothing was written</source>
        <translation>其符号链接形成循环：未写入任何内容</translation>
    </message>
    <message>
        <source>it leads to %1, which is %2, not a regular file: nothing was written</source>
        <translation>它指向 %1，那是%2，不是普通文件：未写入任何内容</translation>
    </message>
    <message>
        <source>it is %1, not a regular file: nothing was written</source>
        <translation>它是%1，不是普通文件：未写入任何内容</translation>
    </message>
</context>
<context>
    <name>Firmware</name>
    <message>
        <source>Firmware size =%1=%2k</source>
        <translation>固件大小：%1 字节（%2 KB）</translation>
    </message>
    <message>
        <source>Read firmware file Successfully!<byte value="xd"/>
</source>
        <translation>固件文件读取成功！<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Firmware size= %1 =%2k</source>
        <translation>固件大小：%1 字节（%2 KB）</translation>
    </message>
    <message>
        <source>Read File Err！</source>
        <translation>读取文件失败！</translation>
    </message>
    <message>
        <source>The firmware file name &quot;%1&quot; is too long (%2 bytes). The device accepts names of at most %3 bytes: rename the file and choose it again.</source>
        <translation>固件文件名“%1”太长（%2 字节）。设备最多接受 %3 字节的文件名：请重命名文件后重新选择。</translation>
    </message>
    <message>
        <source>The firmware file is too large (%1 bytes). Images of at most %2 bytes (1 MiB) can be upgraded: is this the right file?</source>
        <translation>固件文件太大（%1 字节）。最多只能升级 %2 字节（1 MiB）的固件，请确认是否选对了文件。</translation>
    </message>
    <message>
        <source>The firmware file could not be read completely (%1 of %2 bytes). The upgrade was not started.</source>
        <translation>固件文件未能完整读取（%2 字节中只读到 %1 字节）。升级没有开始。</translation>
    </message>
    <message>
        <source>USB communication error!</source>
        <translation>USB 通信错误！</translation>
    </message>
    <message>
        <source>ID Info=0x%1; 0x%2; 0x%3; 0x%4<byte value="xd"/>
</source>
        <translation>ID 信息=0x%1; 0x%2; 0x%3; 0x%4<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Failed to read ID!Err=%1</source>
        <translation>读取 ID 失败，错误码 %1。</translation>
    </message>
    <message>
        <source>Failed to read running parameters!Err=%1</source>
        <translation>读取运行参数失败，错误码 %1。</translation>
    </message>
    <message>
        <source>IAP upgrade mode!</source>
        <translation>IAP 升级模式！</translation>
    </message>
    <message>
        <source>Normal APP operation mode!</source>
        <translation>APP 正常运行模式！</translation>
    </message>
    <message>
        <source>Restart Successful!</source>
        <translation>重启成功！</translation>
    </message>
    <message>
        <source>Factory reset successful!</source>
        <translation>恢复出厂设置成功！</translation>
    </message>
    <message>
        <source>USB communication timeout error! Upgrade failed!</source>
        <translation>USB 通信超时，升级失败！</translation>
    </message>
    <message>
        <source>Upgrade successful!</source>
        <translation>升级成功！</translation>
    </message>
    <message>
        <source>Check Firmware successful!</source>
        <translation>固件校验成功！</translation>
    </message>
    <message>
        <source>Check APP error! Please perform the upgrade again!</source>
        <translation>APP 校验错误，请重新升级。</translation>
    </message>
    <message>
        <source>...Check firmware is OK!!!</source>
        <translation>…固件校验通过。</translation>
    </message>
    <message>
        <source>...The firmware file Name does not match the device Model!!!</source>
        <translation>…固件文件名与设备型号不匹配！</translation>
    </message>
    <message>
        <source>Updating firmware..., Please ensure stable USB power!!</source>
        <translation>正在升级固件…请确保 USB 供电稳定！</translation>
    </message>
    <message>
        <source>Bytes transmitted =%1</source>
        <translation>已传输：%1 字节</translation>
    </message>
    <message>
        <source>Upgrade successful! It will auto restart and run!</source>
        <translation>升级成功！设备将自动重启运行！</translation>
    </message>
    <message>
        <source>Package error!</source>
        <translation>数据包错误！</translation>
    </message>
    <message>
        <source>The converter did not get ready for the firmware data! Upgrade failed! It waits in its upgrade loader: start the upgrade again.</source>
        <translation>转换器未准备好接收固件数据，升级失败！转换器停留在升级引导程序中：请重新开始升级。</translation>
    </message>
</context>
<context>
    <name>FrameTrace</name>
    <message>
        <source>Cannot write the frame trace to %1: %2</source>
        <translation>无法将通信报文记录写入 %1：%2</translation>
    </message>
    <message>
        <source>%1. The frame trace was stopped.</source>
        <translation>%1。通信报文记录已停止。</translation>
    </message>
</context>
<context>
    <name>LineSend</name>
    <message>
        <source>A command of %1 bytes cannot be sent: one send carries at most %2 bytes.</source>
        <translation>无法发送 %1 字节的指令：一次最多发送 %2 字节。</translation>
    </message>
    <message>
        <source>Line %1 sent out of the serial port: %2</source>
        <translation>指令行 %1 已从串口发出：%2</translation>
    </message>
    <message>
        <source>Sent out of the serial port: %1</source>
        <translation>已从串口发出：%1</translation>
    </message>
    <message>
        <source> (%1 ms between the commands)</source>
        <translation>（指令间隔 %1 ms）</translation>
    </message>
    <message>
        <source>Sending stopped after %1 of %2 commands: the device left or the job was cancelled.</source>
        <translation>已发送 %2 条指令中的 %1 条后停止：设备已断开或任务已取消。</translation>
    </message>
</context>
<context>
    <name>ModbusMaster</name>
    <message>
        <source>Failed to set Modbus RTU Master mode parameters 3！</source>
        <translation>Modbus RTU 主站模式参数设置失败（错误 3）！</translation>
    </message>
    <message>
        <source>Failed to set Modbus RTU Master mode parameters2！</source>
        <translation>Modbus RTU 主站模式参数设置失败（错误 2）！</translation>
    </message>
    <message>
        <source>Failed to set Modbus RTU Master mode parameters 失败1！</source>
        <translation>Modbus RTU 主站模式参数设置失败（错误 1）！</translation>
    </message>
    <message>
        <source>Successfully set Modbus RTU master mode！</source>
        <translation>Modbus RTU 主站模式设置成功！</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>serial port parameters</source>
        <translation>串口参数</translation>
    </message>
    <message>
        <source>switch parameters</source>
        <translation>开关参数</translation>
    </message>
    <message>
        <source>DMX to serial stream parameters</source>
        <translation>DMX 转串口输出数据帧参数</translation>
    </message>
    <message>
        <source>Modbus RTU master mode parameters</source>
        <translation>Modbus RTU 主站模式参数</translation>
    </message>
    <message>
        <source>Writing the %1 failed: the device did not answer.</source>
        <translation>写入%1失败：设备没有应答。</translation>
    </message>
    <message>
        <source>Writing the %1 failed: the answer&apos;s checksum is wrong.</source>
        <translation>写入%1失败：应答的校验和错误。</translation>
    </message>
    <message>
        <source>Writing the %1 failed: the answer has another command code.</source>
        <translation>写入%1失败：应答的指令码不符。</translation>
    </message>
    <message>
        <source>Writing the %1 failed: the device refused it (status %2).</source>
        <translation>写入%1失败：设备拒绝（状态 %2）。</translation>
    </message>
</context>
<context>
    <name>TestWindow</name>
    <message>
        <source>Recorded current static scene to device: Scene%1</source>
        <translation>已将当前静态场景录制到设备：场景%1</translation>
    </message>
</context>
<context>
    <name>Unsaved</name>
    <message>
        <source>The command list (lines %1)</source>
        <translation>指令列表（第 %1 行）</translation>
    </message>
    <message>
        <source>The serial hardware settings</source>
        <translation>串口硬件参数</translation>
    </message>
    <message>
        <source>The switch input settings</source>
        <translation>开关输入参数</translation>
    </message>
    <message>
        <source>The DMX512 to RS485/232 byte stream settings</source>
        <translation>DMX512 转 RS485/232 数据帧参数</translation>
    </message>
    <message>
        <source>The Modbus RTU master settings</source>
        <translation>Modbus RTU 主站参数</translation>
    </message>
</context>
<context>
    <name>dalvo::BackupUi</name>
    <message>
        <source>Back up device...</source>
        <translation>备份设备...</translation>
    </message>
    <message>
        <source>Restore device...</source>
        <translation>从备份恢复设备...</translation>
    </message>
    <message>
        <source>Offer a backup before a firmware upgrade</source>
        <translation>固件升级前提示备份</translation>
    </message>
    <message>
        <source>Back up the device&apos;s settings and command lines before the firmware upgrade?</source>
        <translation>固件升级前是否备份设备的设置和指令行？</translation>
    </message>
    <message>
        <source>Back up the device&apos;s settings and command lines before the factory reset?</source>
        <translation>恢复出厂设置前是否备份设备的设置和指令行？</translation>
    </message>
    <message>
        <source>Back up device</source>
        <translation>备份设备</translation>
    </message>
    <message>
        <source>Device backup (*.ini)</source>
        <translation>设备备份 (*.ini)</translation>
    </message>
    <message>
        <source>Reading the device...</source>
        <translation>正在读取设备...</translation>
    </message>
    <message>
        <source>Restore device</source>
        <translation>从备份恢复设备</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Nothing was written to the device.</source>
        <translation><byte value="xd"/>
没有向设备写入任何内容。</translation>
    </message>
    <message>
        <source>The backup comes from a %1 (serial %2); this device is a %3. Its settings may not suit this model.<byte value="xd"/>
Restore it anyway?</source>
        <translation>该备份来自 %1（序列号 %2）；此设备为 %3。其设置可能不适合此型号。<byte value="xd"/>
仍要恢复吗？</translation>
    </message>
    <message>
        <source>Writing the device...</source>
        <translation>正在写入设备...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The device was backed up to %1</source>
        <translation>设备已备份到 %1</translation>
    </message>
    <message>
        <source>Backing up the device failed:<byte value="xd"/>
%1</source>
        <translation>备份设备失败：<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Restoring the device from %1 failed:<byte value="xd"/>
%2</source>
        <translation>从 %1 恢复设备失败：<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>The device was restored from %1 and read back: everything matches.</source>
        <translation>设备已从 %1 恢复并读回：全部一致。</translation>
    </message>
    <message>
        <source>The device was restored from %1, but %2 values read back differ.</source>
        <translation>设备已从 %1 恢复，但读回有 %2 个值不一致。</translation>
    </message>
    <message>
        <source>The device was restored from %1, but what it gave back differs from the file:<byte value="xd"/>
%2</source>
        <translation>设备已从 %1 恢复，但读回内容与文件不同：<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>The backup was cancelled; no file was written.</source>
        <translation>备份已取消；没有写入文件。</translation>
    </message>
    <message>
        <source>The restore from %1 was cancelled: the device may hold part of the file&apos;s values.</source>
        <translation>从 %1 恢复已取消：设备中可能只写入了文件的部分数值。</translation>
    </message>
    <message>
        <source>The restore was cancelled before anything was written.</source>
        <translation>恢复已取消，尚未写入任何内容。</translation>
    </message>
    <message>
        <source>The device was restored from %1, but not all of it could be verified.</source>
        <translation>设备已从 %1 恢复，但未能全部校验。</translation>
    </message>
    <message>
        <source>The backup names %1 as incomplete: the device it was made from sent only part of their commands, so the file holds only the commands that came whole.<byte value="xd"/>
Restore these lines as they are in the file?</source>
        <translation>该备份注明%1 不完整：制作备份的设备只发送了其中部分指令，因此文件中只有完整读回的指令。<byte value="xd"/>
是否按文件中的内容恢复这些行？</translation>
    </message>
    <message>
        <source>The device was backed up to %1, but %2 came back incomplete: the device sent only part of their commands. The file holds the commands that came whole and names these lines; a restore asks before it writes them.</source>
        <translation>设备已备份到 %1，但 %2 读回不完整：设备只发送了其中部分指令。文件保存了完整读回的指令并注明了这些行；恢复时会先询问再写入这些行。</translation>
    </message>
    <message>
        <source>After the restore the window shows what the device holds. That replaces these edits, which have not been saved, burnt or sent:<byte value="xd"/>
%1</source>
        <translation>从备份恢复后，窗口将显示设备中的内容。以下尚未保存、写入或发送的修改将被替换：<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>writing settings group %1 of %2</source>
        <translation>正在写入参数组 %1/%2</translation>
    </message>
    <message>
        <source>writing command line %1 of %2 with commands</source>
        <translation>正在写入含指令的指令行 %1/%2</translation>
    </message>
    <message>
        <source>settings group %1 of %2</source>
        <translation>参数组 %1/%2</translation>
    </message>
    <message>
        <source>command line %1 of %2</source>
        <translation>指令行 %1/%2</translation>
    </message>
    <message>
        <source>reading back %1</source>
        <translation>正在读回%1</translation>
    </message>
    <message>
        <source>reading %1</source>
        <translation>正在读取%1</translation>
    </message>
    <message>
        <source>The comparison with %1 was cancelled.</source>
        <translation>与 %1 的比较已取消。</translation>
    </message>
    <message>
        <source>Comparing the converter with %1 failed:<byte value="xd"/>
%2</source>
        <translation>转换器与 %1 的比较失败：<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>The converter holds the configuration %1: everything matches.</source>
        <translation>转换器内容与配置 %1 一致：全部相符。</translation>
    </message>
    <message>
        <source>The converter differs from the configuration %1 in %2 values.</source>
        <translation>转换器与配置 %1 有 %2 个值不同。</translation>
    </message>
    <message>
        <source>The converter differs from the configuration %1:<byte value="xd"/>
%2</source>
        <translation>转换器与配置 %1 不同：<byte value="xd"/>
%2</translation>
    </message>
</context>
<context>
    <name>dalvo::ByteStreamUi</name>
    <message>
        <source>The interval between sending commands must be within 1ms~10000ms</source>
        <translation>指令发送间隔必须在 1~10000 ms 之间</translation>
    </message>
    <message>
        <source>Successfully set DMX to serial stream parameters!</source>
        <translation>DMX 转串口输出数据帧参数设置成功！</translation>
    </message>
    <message>
        <source>Read DMX to serial stream parameters successfully!</source>
        <translation>DMX 转串口输出数据帧参数读取成功！</translation>
    </message>
    <message>
        <source>Failed to read DMX to serial stream parameters!Err=%1</source>
        <translation>DMX 转串口输出数据帧参数读取失败，错误码 %1。</translation>
    </message>
</context>
<context>
    <name>dalvo::CAboutDlg</name>
    <message>
        <source>关于 Dalvo</source>
        <translation>关于 Dalvo</translation>
    </message>
    <message>
        <source>Dalvo，1.0 版</source>
        <translation>Dalvo，1.0 版</translation>
    </message>
    <message>
        <source>Configuration tool for DMX512 / RS485 / MIDI converters</source>
        <translation>DMX512 / RS485 / MIDI 协议转换器配置工具</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>dalvo::CDalvoDlg</name>
    <message>
        <source>DMX512+UART+MIDI Command Configuration Tool V%1</source>
        <translation>DMX512+串口+MIDI 指令配置工具 V%1</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>关于 Dalvo(&amp;A)...</source>
        <translation>关于 Dalvo(&amp;A)...</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无校验</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>偶校验</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>奇校验</translation>
    </message>
    <message>
        <source>RS485/232--To-&gt;DMX512</source>
        <translation>RS485/232--转-&gt;DMX512</translation>
    </message>
    <message>
        <source>DMX512--To-&gt;RS485/232</source>
        <translation>DMX512--转-&gt;RS485/232</translation>
    </message>
    <message>
        <source>NO Cmd</source>
        <translation>无指令</translation>
    </message>
    <message>
        <source>Cmd Line %1</source>
        <translation>指令行 %1</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>断开时</translation>
    </message>
    <message>
        <source>On</source>
        <translation>闭合时</translation>
    </message>
    <message>
        <source>Null</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Scene%1</source>
        <translation>场景%1</translation>
    </message>
    <message>
        <source>No Check</source>
        <translation>无校验</translation>
    </message>
    <message>
        <source>0-1ByteCheckSum</source>
        <translation>单字节补码校验和（0−累加和）</translation>
    </message>
    <message>
        <source>1ByteCheckSum</source>
        <translation>单字节累加和</translation>
    </message>
    <message>
        <source>16Bits-CheckSum</source>
        <translation>16 位累加和</translation>
    </message>
    <message>
        <source>Modbus-CRC16</source>
        <translation>Modbus-CRC16</translation>
    </message>
    <message>
        <source>Auto Send</source>
        <translation>自动发送</translation>
    </message>
    <message>
        <source>Timer Send</source>
        <translation>定时发送</translation>
    </message>
    <message>
        <source>DMX-Change Send</source>
        <translation>DMX 变化时发送</translation>
    </message>
    <message>
        <source>RegisterDevice Err!</source>
        <translation>设备通知注册错误！</translation>
    </message>
    <message>
        <source>DMX512+UART+MIDI Config</source>
        <translation>DMX512+串口+MIDI 配置工具</translation>
    </message>
    <message>
        <source>Serial hardware settings</source>
        <translation>串口硬件设置</translation>
    </message>
    <message>
        <source>DMX512 mode:</source>
        <translation>DMX512 模式：</translation>
    </message>
    <message>
        <source>Baud rate:</source>
        <translation>波特率：</translation>
    </message>
    <message>
        <source>Stop Bits:</source>
        <translation>停止位：</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>校验位：</translation>
    </message>
    <message>
        <source>RS485 Address</source>
        <translation>RS485 地址</translation>
    </message>
    <message>
        <source>(Address:1~254)</source>
        <translation>（地址：1~254）</translation>
    </message>
    <message>
        <source>ModBus RTU Enable</source>
        <translation>启用 Modbus RTU</translation>
    </message>
    <message>
        <source>Switch Input Enable</source>
        <translation>启用开关输入</translation>
    </message>
    <message>
        <source>MiDi Enable</source>
        <translation>启用 MIDI</translation>
    </message>
    <message>
        <source>Master  Enable</source>
        <translation>启用主站模式</translation>
    </message>
    <message>
        <source>DMX512 Enable</source>
        <translation>启用 DMX512</translation>
    </message>
    <message>
        <source>Modbus Register Base Address</source>
        <translation>Modbus 寄存器基地址</translation>
    </message>
    <message>
        <source>Start address:</source>
        <translation>起始地址：</translation>
    </message>
    <message>
        <source>DMX512 Settings</source>
        <translation>DMX512 设置</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>DMX 地址码：</translation>
    </message>
    <message>
        <source>DMX channel mode</source>
        <translation>DMX 通道模式</translation>
    </message>
    <message>
        <source>DMX refresh rate</source>
        <translation>DMX 刷新率</translation>
    </message>
    <message>
        <source>Send-&gt;Modify</source>
        <translation>写入参数</translation>
    </message>
    <message>
        <source>Read Settings</source>
        <translation>读取参数</translation>
    </message>
    <message>
        <source>Switch Input --To--&gt;RS485/232 Command/Scene Settings</source>
        <translation>开关输入 --转--&gt;RS485/232 指令/场景设置</translation>
    </message>
    <message>
        <source>K%1 Trigger Command/ Scene</source>
        <translation>K%1 触发指令/场景</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>初始状态</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>场景</translation>
    </message>
    <message>
        <source>On scene</source>
        <translation>闭合时场景</translation>
    </message>
    <message>
        <source>Off scene</source>
        <translation>断开时场景</translation>
    </message>
    <message>
        <source>DMX512+Switch --To--Trigger CMD--&gt;RS485/232 +MIDI  (Custom Command List,HEX e.g.,55 AA 01;55 AA 02...)</source>
        <translation>DMX512+开关 --触发指令--&gt;RS485/232 +MIDI（自定义指令列表，十六进制，例如：55 AA 01;55 AA 02...）</translation>
    </message>
    <message>
        <source>Command list</source>
        <translation>指令列表</translation>
    </message>
    <message>
        <source>Note: Select to enable this DMX value range trigger command! Supports 1/2/4/8/16 DMX channel control modes</source>
        <translation>注意：勾选后启用该 DMX 值范围的触发指令！支持 1/2/4/8/16 个 DMX 通道控制模式</translation>
    </message>
    <message>
        <source>Command line No.</source>
        <translation>指令行号</translation>
    </message>
    <message>
        <source>Command line No.-&gt;</source>
        <translation>指令行号-&gt;</translation>
    </message>
    <message>
        <source>Command text</source>
        <translation>指令内容</translation>
    </message>
    <message>
        <source>Command length</source>
        <translation>指令长度</translation>
    </message>
    <message>
        <source>Multiple command interval time(ms):</source>
        <translation>多条指令间隔时间(ms)：</translation>
    </message>
    <message>
        <source>Command Function Remarks:</source>
        <translation>指令功能备注：</translation>
    </message>
    <message>
        <source>Modify--&gt;   Command line</source>
        <translation>修改--&gt;指令行</translation>
    </message>
    <message>
        <source>Clear Current Command Line</source>
        <translation>清除当前指令行</translation>
    </message>
    <message>
        <source>Import command list</source>
        <translation>导入指令列表</translation>
    </message>
    <message>
        <source>Save Command List</source>
        <translation>保存指令列表</translation>
    </message>
    <message>
        <source>Burn list to device</source>
        <translation>写入设备</translation>
    </message>
    <message>
        <source>Burn Command List </source>
        <translation>写入指令列表</translation>
    </message>
    <message>
        <source>Read Command List </source>
        <translation>读取指令列表</translation>
    </message>
    <message>
        <source>DMX512--To--&gt;RS485/232 Byte stream format Custom (Master Mode Enable: may monopolize the RS485 bus)</source>
        <translation>DMX512--转--&gt;RS485/232 自定义输出数据帧格式（启用主站模式后可能独占 RS485 总线）</translation>
    </message>
    <message>
        <source>Sync Head:</source>
        <translation>帧头：</translation>
    </message>
    <message>
        <source>Start channel</source>
        <translation>起始通道</translation>
    </message>
    <message>
        <source>Total channels</source>
        <translation>通道总数</translation>
    </message>
    <message>
        <source>Channel range</source>
        <translation>通道范围</translation>
    </message>
    <message>
        <source>Check Mode</source>
        <translation>校验方式</translation>
    </message>
    <message>
        <source>Start byte</source>
        <translation>校验起始字节</translation>
    </message>
    <message>
        <source>Send Mode</source>
        <translation>发送方式</translation>
    </message>
    <message>
        <source>Send Interval(ms)</source>
        <translation>发送间隔(ms)</translation>
    </message>
    <message>
        <source>DMX512 channel values：</source>
        <translation>DMX512 通道值：</translation>
    </message>
    <message>
        <source>Create Command</source>
        <translation>生成指令</translation>
    </message>
    <message>
        <source>Byte stream Package Out:</source>
        <translation>输出数据帧：</translation>
    </message>
    <message>
        <source>DMX512--to--&gt;Modbus RTU Master Mode(the slave, no neet to ask)</source>
        <translation>DMX512--转--&gt;Modbus RTU 主站模式（从站无需应答）</translation>
    </message>
    <message>
        <source>Slave address:</source>
        <translation>从站地址：</translation>
    </message>
    <message>
        <source>Start register address:</source>
        <translation>起始寄存器地址：</translation>
    </message>
    <message>
        <source>(DMX start channel)</source>
        <translation>（DMX 起始通道）</translation>
    </message>
    <message>
        <source>Total number of registers:</source>
        <translation>寄存器总数：</translation>
    </message>
    <message>
        <source>(total number of DMX channels)</source>
        <translation>（DMX 通道总数）</translation>
    </message>
    <message>
        <source> Status information:</source>
        <translation>状态信息：</translation>
    </message>
    <message>
        <source>Device information：</source>
        <translation>设备信息：</translation>
    </message>
    <message>
        <source>Upgrade Firmware control</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Open 
 Firmware file</source>
        <translation>打开
固件文件</translation>
    </message>
    <message>
        <source>Start 
Upgrading firmware</source>
        <translation>开始
升级固件</translation>
    </message>
    <message>
        <source>Firmware file path:</source>
        <translation>固件文件路径：</translation>
    </message>
    <message>
        <source>Update Progress</source>
        <translation>升级进度</translation>
    </message>
    <message>
        <source>Update Progress:</source>
        <translation>升级进度：</translation>
    </message>
    <message>
        <source>Read MCU-ID</source>
        <translation>读取 MCU-ID</translation>
    </message>
    <message>
        <source>Read MCU-Mode</source>
        <translation>读取 MCU 模式</translation>
    </message>
    <message>
        <source>Skin:</source>
        <translation>皮肤：</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>语言：</translation>
    </message>
    <message>
        <source>The language changes at the next start.</source>
        <translation>语言设置将在下次启动后生效。</translation>
    </message>
    <message>
        <source>Open 
 Test and Debug Window...</source>
        <translation>打开
测试与调试窗口...</translation>
    </message>
    <message>
        <source>Reset Device</source>
        <translation>重启设备</translation>
    </message>
    <message>
        <source>Restore factory settings</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>Move window--&gt;</source>
        <translation>移动窗口--&gt;</translation>
    </message>
    <message>
        <source>Values (DEC):</source>
        <translation>数值（十进制）：</translation>
    </message>
    <message>
        <source>Values (HEX):</source>
        <translation>数值（十六进制）：</translation>
    </message>
    <message>
        <source>Text machine internal code</source>
        <translation>文字内码（GBK）</translation>
    </message>
    <message>
        <source>Character String:</source>
        <translation>字符串：</translation>
    </message>
    <message>
        <source>Text Code(HEX):</source>
        <translation>内码（十六进制）：</translation>
    </message>
    <message>
        <source>Light gray</source>
        <translation>浅灰</translation>
    </message>
    <message>
        <source>Light black</source>
        <translation>深灰</translation>
    </message>
    <message>
        <source>Light green</source>
        <translation>浅绿</translation>
    </message>
    <message>
        <source>Light blue</source>
        <translation>浅蓝</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>设备(&amp;D)</translation>
    </message>
    <message>
        <source>Off</source>
        <comment>the switch&apos;s start state</comment>
        <translation>断开</translation>
    </message>
    <message>
        <source>On</source>
        <comment>the switch&apos;s start state</comment>
        <translation>闭合</translation>
    </message>
    <message>
        <source>HEX&lt;---&gt;DEC</source>
        <translation>十六进制&lt;---&gt;十进制</translation>
    </message>
    <message>
        <source>User guide</source>
        <translation>使用指南</translation>
    </message>
    <message>
        <source>The user guide was not found beside the program.</source>
        <translation>在程序旁边找不到使用指南。</translation>
    </message>
    <message>
        <source>The user guide %1 could not be opened.</source>
        <translation>无法打开使用指南 %1。</translation>
    </message>
    <message>
        <source>Writes the settings of this group into the converter.</source>
        <translation>将本组参数写入设备。</translation>
    </message>
    <message>
        <source>Reads the settings of this group from the converter into the window.</source>
        <translation>从设备读取本组参数到窗口。</translation>
    </message>
    <message>
        <source>State of the switch input when the converter starts.</source>
        <translation>设备启动时该开关输入的初始状态。</translation>
    </message>
    <message>
        <source>Command line the converter sends when the switch closes (NO Cmd: none).</source>
        <translation>开关闭合时设备发送的指令行（无指令：不发送）。</translation>
    </message>
    <message>
        <source>Command line the converter sends when the switch opens (NO Cmd: none).</source>
        <translation>开关断开时设备发送的指令行（无指令：不发送）。</translation>
    </message>
    <message>
        <source>Scene the converter outputs when the switch closes (Null: none). Choosing one shows it on the DMX output at once.</source>
        <translation>开关闭合时设备输出的场景（无：不输出）。选择后立即在 DMX 输出上显示该场景。</translation>
    </message>
    <message>
        <source>Scene the converter outputs when the switch opens (Null: none). Choosing one shows it on the DMX output at once.</source>
        <translation>开关断开时设备输出的场景（无：不输出）。选择后立即在 DMX 输出上显示该场景。</translation>
    </message>
    <message>
        <source>When the converter sends: all the time, at the send interval, or when a DMX value changes.</source>
        <translation>设备何时发送：持续发送、按发送间隔发送，或在 DMX 值变化时发送。</translation>
    </message>
    <message>
        <source>Which way the converter works: commands in on RS485/232 and DMX512 out, or DMX512 in and commands out on RS485/232 and MIDI.</source>
        <translation>设备的工作方向：RS485/232 输入指令、输出 DMX512，或输入 DMX512、在 RS485/232 和 MIDI 上输出指令。</translation>
    </message>
    <message>
        <source>Speed of the converter&apos;s RS485/232 port, in bit/s.</source>
        <translation>设备 RS485/232 串口的速率，单位 bit/s。</translation>
    </message>
    <message>
        <source>Stop bits of the converter&apos;s RS485/232 port.</source>
        <translation>设备 RS485/232 串口的停止位。</translation>
    </message>
    <message>
        <source>Parity of the converter&apos;s RS485/232 port.</source>
        <translation>设备 RS485/232 串口的校验位。</translation>
    </message>
    <message>
        <source>The converter&apos;s own address on the RS485 bus, 1 to 254.</source>
        <translation>设备在 RS485 总线上的地址，1 至 254。</translation>
    </message>
    <message>
        <source>First Modbus register of the converter, 0 to 65535.</source>
        <translation>设备的 Modbus 起始寄存器，0 至 65535。</translation>
    </message>
    <message>
        <source>The converter&apos;s DMX512 start address, 1 to 512.</source>
        <translation>设备的 DMX512 起始地址，1 至 512。</translation>
    </message>
    <message>
        <source>How many DMX channels trigger the command lines (1, 2, 4, 8 or 16); the list&apos;s DMX value ranges follow it.</source>
        <translation>用几个 DMX 通道触发指令行（1、2、4、8 或 16）；列表中的 DMX 值范围随之改变。</translation>
    </message>
    <message>
        <source>DMX512 refresh rate in Hz, 12 to 43.</source>
        <translation>DMX512 刷新率，单位 Hz，12 至 43。</translation>
    </message>
    <message>
        <source>Switches the converter&apos;s Modbus RTU function on or off (written with Send-&gt;Modify).</source>
        <translation>开启或关闭设备的 Modbus RTU 功能（点击“写入参数”后生效）。</translation>
    </message>
    <message>
        <source>Switches the switch inputs K1 to K3 on or off (written with Send-&gt;Modify).</source>
        <translation>开启或关闭开关输入 K1 至 K3（点击“写入参数”后生效）。</translation>
    </message>
    <message>
        <source>Switches the MIDI output on or off (written with Send-&gt;Modify).</source>
        <translation>开启或关闭 MIDI 输出（点击“写入参数”后生效）。</translation>
    </message>
    <message>
        <source>Switches master mode on or off: the converter then sends the byte stream or the Modbus requests below by itself and may occupy the RS485 bus.</source>
        <translation>开启或关闭主站模式：开启后设备自行发送下方的字节流或 Modbus 请求，可能独占 RS485 总线。</translation>
    </message>
    <message>
        <source>The DMX512 function; set by the model of the converter attached.</source>
        <translation>DMX512 功能；由所连接设备的型号决定。</translation>
    </message>
    <message>
        <source>The 32 trigger command lines. A line only fires when its box is ticked. Click a line to edit it below.</source>
        <translation>32 行触发指令。只有勾选的行才会触发。点击某行可在下方编辑。</translation>
    </message>
    <message>
        <source>The line&apos;s commands as hex bytes, e.g. 55 AA 01; several commands separated by &quot;;&quot;.</source>
        <translation>该行的指令，十六进制字节，例如 55 AA 01；多条指令用“;”分隔。</translation>
    </message>
    <message>
        <source>Pause between the line&apos;s commands, in ms, 1 to 10000.</source>
        <translation>该行各条指令之间的间隔，单位 ms，1 至 10000。</translation>
    </message>
    <message>
        <source>A note of your own: kept in the list file, never sent to the converter.</source>
        <translation>自己的备注：保存在指令列表文件中，不会发送到设备。</translation>
    </message>
    <message>
        <source>Puts the command text, interval and remark into the selected line. The converter changes only when the list is burned.</source>
        <translation>将指令、间隔和备注写入所选行。写入设备后设备才会改变。</translation>
    </message>
    <message>
        <source>Empties the selected line.</source>
        <translation>清空所选行。</translation>
    </message>
    <message>
        <source>Loads a command list file into the list; the converter is not changed.</source>
        <translation>将指令列表文件导入列表；设备不变。</translation>
    </message>
    <message>
        <source>Saves the list to a command list file.</source>
        <translation>将列表保存为指令列表文件。</translation>
    </message>
    <message>
        <source>Writes the whole list into the converter.</source>
        <translation>将整个指令列表写入设备。</translation>
    </message>
    <message>
        <source>Reads the list from the converter into the window.</source>
        <translation>从设备读取指令列表到窗口。</translation>
    </message>
    <message>
        <source>Bytes sent before each packet, in hex, at most 8.</source>
        <translation>每包数据前发送的字节，十六进制，最多 8 个。</translation>
    </message>
    <message>
        <source>First DMX channel in the packet, 1 to 512.</source>
        <translation>数据包中的第一个 DMX 通道，1 至 512。</translation>
    </message>
    <message>
        <source>Number of DMX channels in the packet, 1 to 512; start and total stay within channel 512.</source>
        <translation>数据包中的 DMX 通道数，1 至 512；起始通道加通道数不超过第 512 通道。</translation>
    </message>
    <message>
        <source>Check value added to each packet.</source>
        <translation>附加在每包数据后的校验值。</translation>
    </message>
    <message>
        <source>Byte of the packet where the check value&apos;s sum begins, 1 to 8.</source>
        <translation>数据包中校验计算开始的字节，1 至 8。</translation>
    </message>
    <message>
        <source>Pause between packets, in ms, 1 to 10000.</source>
        <translation>两包数据之间的间隔，单位 ms，1 至 10000。</translation>
    </message>
    <message>
        <source>DMX values in hex from the start channel on, for Create Command.</source>
        <translation>从起始通道开始的 DMX 值（十六进制），用于“生成指令”。</translation>
    </message>
    <message>
        <source>Shows below the packet the converter would send for these values.</source>
        <translation>在下方显示设备对这些值将发送的数据包。</translation>
    </message>
    <message>
        <source>Address of the Modbus slave the converter writes to, 0 to 255.</source>
        <translation>设备写入的 Modbus 从站地址，0 至 255。</translation>
    </message>
    <message>
        <source>First register written in the slave, 0 to 65535; it takes the first DMX channel.</source>
        <translation>从站中写入的起始寄存器，0 至 65535；对应第一个 DMX 通道。</translation>
    </message>
    <message>
        <source>Number of registers written, one per DMX channel, 0 to 123.</source>
        <translation>写入的寄存器数，每个 DMX 通道一个，0 至 123。</translation>
    </message>
    <message>
        <source>Pause between writes, in ms, 0 to 65535.</source>
        <translation>两次写入之间的间隔，单位 ms，0 至 65535。</translation>
    </message>
    <message>
        <source>Chooses the firmware image file (.kro) for the converter&apos;s model.</source>
        <translation>选择与设备型号对应的固件文件（.kro）。</translation>
    </message>
    <message>
        <source>Writes the chosen firmware into the converter. Keep it plugged in until the end.</source>
        <translation>将所选固件写入设备。完成前请勿拔下设备。</translation>
    </message>
    <message>
        <source>Shows the identity of the converter&apos;s microcontroller.</source>
        <translation>显示设备微控制器的标识。</translation>
    </message>
    <message>
        <source>Shows whether the converter runs its firmware or its upgrade loader.</source>
        <translation>显示设备运行的是固件还是升级引导程序。</translation>
    </message>
    <message>
        <source>Background colour of the window; kept for the next start.</source>
        <translation>窗口的背景颜色；下次启动时保留。</translation>
    </message>
    <message>
        <source>Opens the window to drive and watch DMX channels, record scenes and send test bytes.</source>
        <translation>打开窗口：控制和查看 DMX 通道、录制场景、发送测试字节。</translation>
    </message>
    <message>
        <source>Restarts the converter; also stops a job that is running.</source>
        <translation>重启设备；同时停止正在执行的操作。</translation>
    </message>
    <message>
        <source>Sets every setting of the converter back to its factory value (you are asked first).</source>
        <translation>将设备的全部参数恢复为出厂值（执行前会先询问）。</translation>
    </message>
    <message>
        <source>Shows scroll bars to move the window&apos;s content on a small screen.</source>
        <translation>显示滚动条，以便在小屏幕上移动窗口内容。</translation>
    </message>
    <message>
        <source>A decimal number; its hex form is shown below.</source>
        <translation>十进制数；其十六进制形式显示在下方。</translation>
    </message>
    <message>
        <source>A text; its bytes in the converter&apos;s code page are shown below.</source>
        <translation>文字；其在设备代码页中的字节显示在下方。</translation>
    </message>
    <message>
        <source>Language of the windows; it changes at the next start.</source>
        <translation>窗口的语言；下次启动后生效。</translation>
    </message>
    <message>
        <source>Build...</source>
        <translation>生成指令...</translation>
    </message>
    <message>
        <source>Command reading</source>
        <translation>指令解读</translation>
    </message>
    <message>
        <source>Send this line now</source>
        <translation>立即发送该行</translation>
    </message>
    <message>
        <source>These edits have not been saved, burnt or sent to the device:<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
Save them before closing? (The command list is saved to a file, settings are sent to the device.)</source>
        <translation>以下修改尚未保存、写入或发送到设备：<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
是否在关闭前保存？（指令列表保存到文件，参数发送到设备。）</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>Builds one command (MIDI, Modbus RTU, text, hex with a check value) and adds it to the edited line.</source>
        <translation>生成一条指令（MIDI、Modbus RTU、文字、带校验值的十六进制）并添加到正在编辑的指令行。</translation>
    </message>
    <message>
        <source>Sends the edited commands out of the converter&apos;s serial port now, with the interval between them.</source>
        <translation>立即从设备串口发送正在编辑的指令，指令之间按设定的间隔发送。</translation>
    </message>
</context>
<context>
    <name>dalvo::CDialigTest</name>
    <message>
        <source>Test and Debug</source>
        <translation>测试与调试</translation>
    </message>
    <message>
        <source>USB&lt;--&gt;DMX512  (Send/Receive DMX512 signal)</source>
        <translation>USB&lt;--&gt;DMX512（发送/接收 DMX512 信号）</translation>
    </message>
    <message>
        <source>Fader %1</source>
        <translation>推子 %1</translation>
    </message>
    <message>
        <source>Val %1</source>
        <translation>值 %1</translation>
    </message>
    <message>
        <source>Val:</source>
        <translation>值：</translation>
    </message>
    <message>
        <source>Set Start Channel</source>
        <translation>设置起始通道</translation>
    </message>
    <message>
        <source>Set Start Channel:</source>
        <translation>设置起始通道：</translation>
    </message>
    <message>
        <source>Save 
Current Scene to File</source>
        <translation>保存
当前场景到文件</translation>
    </message>
    <message>
        <source>Import 
Scene File</source>
        <translation>导入
场景文件</translation>
    </message>
    <message>
        <source>DMX status</source>
        <translation>DMX 状态</translation>
    </message>
    <message>
        <source>Record Current  DMX512 Static Scene --To--&gt; Device</source>
        <translation>录制当前 DMX512 静态场景 --到--&gt; 设备</translation>
    </message>
    <message>
        <source>Record--&gt;Scene%1</source>
        <translation>录制--&gt;场景%1</translation>
    </message>
    <message>
        <source>Note: Switch triggering Scene specific! 
The switch configuration can output the scene to see the effect!</source>
        <translation>注意：场景专用于开关触发！
配置开关后可输出场景查看效果！</translation>
    </message>
    <message>
        <source>USB-To-RS485/232 / MIDI Command(HEX) to Debug:</source>
        <translation>USB 转 RS485/232 / MIDI 调试指令（十六进制）：</translation>
    </message>
    <message>
        <source>USB--To-&gt;RS485/232/MIDI--&gt;Send</source>
        <translation>USB--转-&gt;RS485/232/MIDI--&gt;发送</translation>
    </message>
    <message>
        <source>Send result</source>
        <translation>发送结果</translation>
    </message>
    <message>
        <source>Create RS485/232-To-&gt;DMX512 (Adjust the left window slider to set the DMX value)</source>
        <translation>生成 RS485/232-转-&gt;DMX512 指令（调节左侧推子设置 DMX 值）</translation>
    </message>
    <message>
        <source>RS485 Address:</source>
        <translation>RS485 地址：</translation>
    </message>
    <message>
        <source>Shart Channel</source>
        <translation>起始通道</translation>
    </message>
    <message>
        <source>Total channels</source>
        <translation>通道总数</translation>
    </message>
    <message>
        <source>Channel range</source>
        <translation>通道范围</translation>
    </message>
    <message>
        <source>Check Mode</source>
        <translation>校验方式</translation>
    </message>
    <message>
        <source>No Check</source>
        <translation>无校验</translation>
    </message>
    <message>
        <source>16Bits-CheckSum</source>
        <translation>16 位累加和</translation>
    </message>
    <message>
        <source>Modbus-CRC16</source>
        <translation>Modbus-CRC16</translation>
    </message>
    <message>
        <source>Response</source>
        <translation>应答</translation>
    </message>
    <message>
        <source>No Ask</source>
        <translation>无需应答</translation>
    </message>
    <message>
        <source>Ask</source>
        <translation>需要应答</translation>
    </message>
    <message>
        <source>Create Command
(CMD=0x11)</source>
        <translation>生成指令
(CMD=0x11)</translation>
    </message>
    <message>
        <source>UART--&gt;DMX512 (CMD=0x11)：</source>
        <translation>串口--&gt;DMX512 (CMD=0x11)：</translation>
    </message>
    <message>
        <source>RS485/232--To-&gt;DMX512 output mode</source>
        <translation>RS485/232--转-&gt;DMX512 输出模式</translation>
    </message>
    <message>
        <source>Receive mode: DMX signal-OK!</source>
        <translation>接收模式：DMX 信号正常！</translation>
    </message>
    <message>
        <source>Receive mode: No DMX signal-Err</source>
        <translation>接收模式：无 DMX 信号</translation>
    </message>
    <message>
        <source>DMX512--To-&gt;RS485/232,Receive mode, Cannot set!</source>
        <translation>当前为 DMX512--转-&gt;RS485/232 接收模式，无法设置！</translation>
    </message>
    <message>
        <source>Save Scene file</source>
        <translation>保存场景文件</translation>
    </message>
    <message>
        <source>scene file(*.dmx)</source>
        <translation>场景文件 (*.dmx)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Scene file(*.dmx)</source>
        <translation>场景文件 (*.dmx)</translation>
    </message>
    <message>
        <source>No data to send!</source>
        <translation>没有要发送的数据！</translation>
    </message>
    <message>
        <source>bytes sent =%1  : </source>
        <translation>已发送 %1 字节：</translation>
    </message>
    <message>
        <source>Can only send a maximum of 59 bytes at a time!</source>
        <translation>一次最多只能发送 59 个字节！</translation>
    </message>
    <message>
        <source>%1 already exists.<byte value="xd"/>
Do you want to replace it?</source>
        <translation>%1 已存在。<byte value="xd"/>
要替换它吗？</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>Set all 512 channels to the value of channel 1</source>
        <translation>512 个通道全部设为第 1 通道的值</translation>
    </message>
    <message>
        <source>Set all 512 channels to 0</source>
        <translation>512 个通道全部设为 0</translation>
    </message>
    <message>
        <source>Set all 512 channels to 255</source>
        <translation>512 个通道全部设为 255</translation>
    </message>
    <message>
        <source>Failed to save the scene file!<byte value="xd"/>
%1<byte value="xd"/>
%2</source>
        <translation>保存场景文件失败！<byte value="xd"/>
%1<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>CH:</source>
        <translation>通道：</translation>
    </message>
    <message>
        <source>Fader %1, DMX channel %2</source>
        <translation>推子 %1，DMX 通道 %2</translation>
    </message>
</context>
<context>
    <name>dalvo::CmdListUi</name>
    <message>
        <source>DMX Value Range</source>
        <translation>DMX 值范围</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>行号</translation>
    </message>
    <message>
        <source>HEX Command(Multiple Commands,Add&quot;;&quot;Separat)</source>
        <translation>十六进制指令（多条指令用“;”分隔）</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation>字节数</translation>
    </message>
    <message>
        <source>Function Remarks</source>
        <translation>功能备注</translation>
    </message>
    <message>
        <source>Command empty!!</source>
        <translation>指令为空！</translation>
    </message>
    <message>
        <source>Len=%1 Bytes</source>
        <translation>长度=%1 字节</translation>
    </message>
    <message>
        <source>The command interval must be within 1ms~10000ms</source>
        <translation>指令间隔必须在 1~10000 ms 之间</translation>
    </message>
    <message>
        <source>Save CmdList</source>
        <translation>保存指令列表</translation>
    </message>
    <message>
        <source>Save command list failed!<byte value="xd"/>
%1<byte value="xd"/>
%2</source>
        <translation>保存指令列表失败！<byte value="xd"/>
%1<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>Open CmdList</source>
        <translation>打开指令列表</translation>
    </message>
    <message>
        <source>Import command list failed!<byte value="xd"/>
%1<byte value="xd"/>
%2<byte value="xd"/>
The command list was left as it was.</source>
        <translation>导入指令列表失败！<byte value="xd"/>
%1<byte value="xd"/>
%2<byte value="xd"/>
指令列表保持不变。</translation>
    </message>
    <message>
        <source>The command list is empty, no commands!</source>
        <translation>指令列表为空，没有指令！</translation>
    </message>
    <message>
        <source>CmdList(*.ini)</source>
        <translation>指令列表 (*.ini)</translation>
    </message>
    <message>
        <source>The file names %1 as incomplete: the device it was read from sent only part of them, so the file does not hold them whole.<byte value="xd"/>
Import these lines as they are in the file? (No: they keep what the list holds now.)</source>
        <translation>该文件注明 %1 不完整：读取它的设备只发送了其中一部分，因此文件中没有完整的内容。<byte value="xd"/>
按文件中的内容导入这些行吗？（否：这些行保留列表中现有的内容。）</translation>
    </message>
    <message>
        <source>Build...</source>
        <translation>生成指令...</translation>
    </message>
    <message>
        <source>Send this line now</source>
        <translation>立即发送该行</translation>
    </message>
    <message>
        <source>line %1 of %2</source>
        <translation>第 %1/%2 行</translation>
    </message>
    <message>
        <source>Command line(s) %1 were edited and have not been saved or burnt since.<byte value="xd"/>
%2</source>
        <translation>指令行 %1 已修改，尚未保存或写入设备。<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>Importing a command list replaces them.</source>
        <translation>导入指令列表将替换这些修改。</translation>
    </message>
    <message>
        <source>Reading the command list from the device replaces them.</source>
        <translation>从设备读取指令列表将替换这些修改。</translation>
    </message>
    <message numerus="yes">
        <source>%n line(s) hold commands but are not enabled and never fire: %1</source>
        <translation>
            <numerusform>%n 行含有指令但未启用，不会触发：%1</numerusform>
        </translation>
    </message>
    <message>
        <source>Burning command list</source>
        <translation>正在写入指令列表</translation>
    </message>
    <message>
        <source>Reading command list</source>
        <translation>正在读取指令列表</translation>
    </message>
    <message>
        <source>The command list was stored in the configuration (not sent to a converter).</source>
        <translation>指令列表已保存到配置中（未发送到转换器）。</translation>
    </message>
    <message>
        <source>The command lines are shown from the configuration.</source>
        <translation>已显示配置中的指令行。</translation>
    </message>
    <message>
        <source>Command line No. %1</source>
        <translation>指令行号 %1</translation>
    </message>
    <message>
        <source>enabled</source>
        <translation>已启用</translation>
    </message>
    <message>
        <source>not enabled</source>
        <translation>未启用</translation>
    </message>
</context>
<context>
    <name>dalvo::CommandBuilderDialog</name>
    <message>
        <source>Build a command</source>
        <translation>生成指令</translation>
    </message>
    <message>
        <source>Kind of command</source>
        <translation>指令类型</translation>
    </message>
    <message>
        <source>MIDI</source>
        <translation>MIDI</translation>
    </message>
    <message>
        <source>Modbus RTU</source>
        <translation>Modbus RTU</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Hex + check value</source>
        <translation>十六进制 + 校验值</translation>
    </message>
    <message>
        <source>Bytes:</source>
        <translation>字节：</translation>
    </message>
    <message>
        <source>Reads as:</source>
        <translation>解读：</translation>
    </message>
    <message>
        <source>Command line:</source>
        <translation>指令行：</translation>
    </message>
    <message>
        <source>Add to the line</source>
        <translation>添加到该行</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Message:</source>
        <translation>消息：</translation>
    </message>
    <message>
        <source>Note on</source>
        <translation>音符开</translation>
    </message>
    <message>
        <source>Note off</source>
        <translation>音符关</translation>
    </message>
    <message>
        <source>Control change</source>
        <translation>控制变化</translation>
    </message>
    <message>
        <source>Program change</source>
        <translation>音色切换</translation>
    </message>
    <message>
        <source>All notes off</source>
        <translation>全部音符关</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>通道：</translation>
    </message>
    <message>
        <source>Note (C4 = 60, middle C):</source>
        <translation>音符（C4 = 60，中央 C）：</translation>
    </message>
    <message>
        <source>Velocity:</source>
        <translation>力度：</translation>
    </message>
    <message>
        <source>Controller (0-127):</source>
        <translation>控制器（0-127）：</translation>
    </message>
    <message>
        <source>Program (0-127):</source>
        <translation>音色（0-127）：</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>值：</translation>
    </message>
    <message>
        <source>Slave address:</source>
        <translation>从站地址：</translation>
    </message>
    <message>
        <source>Function:</source>
        <translation>功能码：</translation>
    </message>
    <message>
        <source>05 Write single coil</source>
        <translation>05 写单个线圈</translation>
    </message>
    <message>
        <source>06 Write single register</source>
        <translation>06 写单个寄存器</translation>
    </message>
    <message>
        <source>0F Write multiple coils</source>
        <translation>0F 写多个线圈</translation>
    </message>
    <message>
        <source>10 Write multiple registers</source>
        <translation>10 写多个寄存器</translation>
    </message>
    <message>
        <source>Address given as:</source>
        <translation>地址输入方式：</translation>
    </message>
    <message>
        <source>Number in the device manual (4xxxx / 0xxxx)</source>
        <translation>设备手册中的编号（4xxxx / 0xxxx）</translation>
    </message>
    <message>
        <source>Number counted from 1</source>
        <translation>从 1 起计的编号</translation>
    </message>
    <message>
        <source>Protocol address (counted from 0)</source>
        <translation>协议地址（从 0 起计）</translation>
    </message>
    <message>
        <source>Coil or register:</source>
        <translation>线圈或寄存器：</translation>
    </message>
    <message>
        <source>Protocol address:</source>
        <translation>协议地址：</translation>
    </message>
    <message>
        <source>Value(s):</source>
        <translation>写入值：</translation>
    </message>
    <message>
        <source>Registers: 0 to 65535 or 0x0000 to 0xFFFF; coils: 1 or 0 (ON or OFF). Several values separated by blanks or commas.</source>
        <translation>寄存器：0 至 65535 或 0x0000 至 0xFFFF；线圈：1 或 0（ON 或 OFF）。多个值用空格或逗号分隔。</translation>
    </message>
    <message>
        <source>Text (\r \n \t \\ \xHH):</source>
        <translation>文字（\r \n \t \\ \xHH）：</translation>
    </message>
    <message>
        <source>Line ending:</source>
        <translation>行结束符：</translation>
    </message>
    <message>
        <source>None</source>
        <comment>line ending</comment>
        <translation>无</translation>
    </message>
    <message>
        <source>Code page: %1 (as the text-code converter)</source>
        <translation>代码页：%1（与文字内码转换相同）</translation>
    </message>
    <message>
        <source>Bytes (hex):</source>
        <translation>字节（十六进制）：</translation>
    </message>
    <message>
        <source>Check value:</source>
        <translation>校验值：</translation>
    </message>
    <message>
        <source>None</source>
        <comment>check value</comment>
        <translation>无校验</translation>
    </message>
    <message>
        <source>8-bit sum</source>
        <translation>单字节累加和</translation>
    </message>
    <message>
        <source>Two&apos;s-complement sum</source>
        <translation>补码累加和（0−累加和）</translation>
    </message>
    <message>
        <source>XOR</source>
        <translation>异或校验</translation>
    </message>
    <message>
        <source>CRC-16/MODBUS (low byte first)</source>
        <translation>CRC-16/MODBUS（低字节在前）</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a note: a name (C4 = 60, middle C; C#4, Db4) or a number 0 to 127.</source>
        <translation>“%1”不是音符：请输入音名（C4 = 60，中央 C；C#4、Db4）或 0 至 127 的数字。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number from 0 to 127.</source>
        <translation>“%1”不是 0 至 127 的数字。</translation>
    </message>
    <message>
        <source>%1 bytes; the line then uses %2 of its %3 command-area bytes.</source>
        <translation>%1 字节；添加后该行占用指令区 %3 字节中的 %2 字节。</translation>
    </message>
</context>
<context>
    <name>dalvo::ConfigFileUi</name>
    <message>
        <source>New configuration for...</source>
        <translation>新建配置（选择型号）...</translation>
    </message>
    <message>
        <source>Open configuration...</source>
        <translation>打开配置...</translation>
    </message>
    <message>
        <source>Save configuration</source>
        <translation>保存配置</translation>
    </message>
    <message>
        <source>Save configuration as...</source>
        <translation>配置另存为...</translation>
    </message>
    <message>
        <source>Write configuration into the converter...</source>
        <translation>将配置写入转换器...</translation>
    </message>
    <message>
        <source>Compare with the converter...</source>
        <translation>与转换器比较...</translation>
    </message>
    <message>
        <source>Close configuration</source>
        <translation>关闭配置</translation>
    </message>
    <message>
        <source>Untitled configuration</source>
        <translation>未命名配置</translation>
    </message>
    <message>
        <source>The configuration %1 has changes that are not saved.<byte value="xd"/>
Discard them?</source>
        <translation>配置 %1 有未保存的更改。<byte value="xd"/>
是否放弃这些更改？</translation>
    </message>
    <message>
        <source>New configuration</source>
        <translation>新建配置</translation>
    </message>
    <message>
        <source>The converter model:</source>
        <translation>转换器型号：</translation>
    </message>
    <message>
        <source>The firmware version (its command lines hold 32 bytes of commands below 1.5, else 52):</source>
        <translation>固件版本（低于 1.5 时每个指令行可容纳 32 字节指令，否则 52 字节）：</translation>
    </message>
    <message>
        <source>&quot;%1 %2&quot; is not a model and firmware version of the family.</source>
        <translation>“%1 %2”不是本系列的型号和固件版本。</translation>
    </message>
    <message>
        <source>A new configuration for %1 %2: nothing is sent to a converter until it is written into one.</source>
        <translation>%1 %2 的新配置：写入转换器之前，不会向转换器发送任何数据。</translation>
    </message>
    <message>
        <source>Open configuration</source>
        <translation>打开配置</translation>
    </message>
    <message>
        <source>Configuration or device backup (*.ini)</source>
        <translation>配置或设备备份 (*.ini)</translation>
    </message>
    <message>
        <source>The configuration %1 is open: nothing is sent to a converter until it is written into one.</source>
        <translation>已打开配置 %1：写入转换器之前，不会向转换器发送任何数据。</translation>
    </message>
    <message>
        <source><byte value="xd"/>
The file names command lines %1 as incomplete.</source>
        <translation><byte value="xd"/>
该文件将指令行 %1 标记为不完整。</translation>
    </message>
    <message>
        <source>The configuration was saved in %1</source>
        <translation>配置已保存到 %1</translation>
    </message>
    <message>
        <source>Configuration (*.ini)</source>
        <translation>配置 (*.ini)</translation>
    </message>
    <message>
        <source>The configuration is closed: the window works on the converter again. Its fields still show the configuration&apos;s values until they are read from the converter.</source>
        <translation>配置已关闭：窗口重新对转换器操作。在从转换器读取之前，各字段仍显示配置中的数值。</translation>
    </message>
    <message>
        <source>Configuration: %1<byte value="xd"/>
Model：%2 %3<byte value="xd"/>
not connected</source>
        <translation>配置：%1<byte value="xd"/>
型号：%2 %3<byte value="xd"/>
未连接</translation>
    </message>
</context>
<context>
    <name>dalvo::DeviceUi</name>
    <message>
        <source>USB device not Found!</source>
        <translation>未找到 USB 设备！</translation>
    </message>
    <message>
        <source>The device at %1 cannot be reached: %2. Trying again.</source>
        <translation>无法连接 %1 处的设备：%2。正在重试。</translation>
    </message>
    <message>
        <source>USB device disconnected!</source>
        <translation>USB 设备已断开！</translation>
    </message>
    <message>
        <source>Converter</source>
        <translation>转换器</translation>
    </message>
    <message>
        <source>First converter found</source>
        <translation>第一个找到的转换器</translation>
    </message>
    <message>
        <source>%1 V%2.%3, serial number %4, %5</source>
        <translation>%1 V%2.%3，序列号 %4，%5</translation>
    </message>
    <message>
        <source>%1 (not present)</source>
        <translation>%1（未连接）</translation>
    </message>
    <message>
        <source>The converter can be changed when the running job has ended.</source>
        <translation>正在运行的任务结束后才能切换转换器。</translation>
    </message>
</context>
<context>
    <name>dalvo::EachUnitUi</name>
    <message>
        <source>Restore each converter plugged in...</source>
        <translation>逐台从备份恢复插入的转换器...</translation>
    </message>
    <message>
        <source>Restore each converter plugged in</source>
        <translation>逐台从备份恢复插入的转换器</translation>
    </message>
    <message>
        <source>Device backup (*.ini)</source>
        <translation>设备备份 (*.ini)</translation>
    </message>
    <message>
        <source>Every %1 attached now, and each one plugged in from now on, is written from %2 and read back, until you stop. Converters of another model are skipped, and so is a unit already done.<byte value="xd"/>
Start?</source>
        <translation>现已连接的每台 %1，以及此后插入的每一台，都将从 %2 写入并读回校验，直到您停止。其他型号的转换器和已完成的设备将被跳过。<byte value="xd"/>
是否开始？</translation>
    </message>
    <message>
        <source>Restoring each converter plugged in (Device menu).</source>
        <translation>正在逐台从备份恢复插入的转换器（设备菜单）。</translation>
    </message>
    <message>
        <source>Backup: %1
Model: %2 (made from serial number %3)</source>
        <translation>备份：%1
型号：%2（备份自序列号 %3 的设备）</translation>
    </message>
    <message>
        <source>Waiting for converters: plug one in.</source>
        <translation>等待转换器：请插入一台。</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>当前</translation>
    </message>
    <message>
        <source>Progress of the unit being restored</source>
        <translation>当前设备的恢复进度</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>汇总</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>正在停止...</translation>
    </message>
    <message>
        <source>Restore each converter plugged in: %1</source>
        <translation>逐台从备份恢复插入的转换器：%1</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>已停止。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Restoring %1, serial number %2 (%3)...</source>
        <translation>正在恢复 %1，序列号 %2（%3）...</translation>
    </message>
</context>
<context>
    <name>dalvo::MaintenanceUi</name>
    <message>
        <source>Are you sure you want to reset to factory settings? On the device, all configured parameters and command lines will be lost!! You can read it out first, back it up, save it as a backup, and then proceed with the operation!</source>
        <translation>确定要恢复出厂设置吗？设备上所有已配置的参数和指令行都将丢失。可以先用“设备 &gt; 备份设备...”保存备份，再进行此操作。</translation>
    </message>
</context>
<context>
    <name>dalvo::ModbusMasterUi</name>
    <message>
        <source>The send interval must be within 0ms~65535ms!</source>
        <translation>发送间隔必须在 0~65535 ms 之间！</translation>
    </message>
    <message>
        <source>The Slave of address is too large！</source>
        <translation>从站地址过大！</translation>
    </message>
    <message>
        <source>The start register is too large！</source>
        <translation>起始寄存器地址过大！</translation>
    </message>
    <message>
        <source>The number of registers shall not exceed 123.</source>
        <translation>寄存器数量不能超过 123。</translation>
    </message>
    <message>
        <source>Read Modbus RTU master mode parameters successfully！</source>
        <translation>Modbus RTU 主站模式参数读取成功！</translation>
    </message>
    <message>
        <source>Failed to read Modbus RTU master mode parameters！Err=%1</source>
        <translation>Modbus RTU 主站模式参数读取失败，错误码 %1。</translation>
    </message>
</context>
<context>
    <name>dalvo::SerialSettingsUi</name>
    <message>
        <source>The Modbus register base address must be a number within 0~65535!</source>
        <translation>Modbus 寄存器基地址必须是 0~65535 之间的数字！</translation>
    </message>
    <message>
        <source>DMX refresh rate range:12~43Hz</source>
        <translation>DMX 刷新率范围：12~43 Hz</translation>
    </message>
    <message>
        <source>Successfully set serial port parameters!</source>
        <translation>串口参数设置成功！</translation>
    </message>
    <message>
        <source>Successfully read serial port parameters!</source>
        <translation>串口参数读取成功！</translation>
    </message>
    <message>
        <source>Failed to read serial port parameters!Err=%1</source>
        <translation>串口参数读取失败，错误码 %1。</translation>
    </message>
</context>
<context>
    <name>dalvo::StatusLine</name>
    <message>
        <source>Latest status</source>
        <translation>最新状态</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Job progress</source>
        <translation>任务进度</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>dalvo::SwitchSettingsUi</name>
    <message>
        <source>Setting switch parameters successfully!</source>
        <translation>开关参数设置成功！</translation>
    </message>
    <message>
        <source>Read switch parameters successfully!</source>
        <translation>开关参数读取成功！</translation>
    </message>
    <message>
        <source>Failed to read switch parameters!Err=%1</source>
        <translation>开关参数读取失败，错误码 %1。</translation>
    </message>
</context>
<context>
    <name>dalvo::TraceUi</name>
    <message>
        <source>Frame trace...</source>
        <translation>通信报文记录...</translation>
    </message>
    <message>
        <source>Write every frame sent to the device and received from it to a text file</source>
        <translation>将发往设备和来自设备的每一帧报文记录到文本文件</translation>
    </message>
    <message>
        <source>Frame trace stopped: %1</source>
        <translation>通信报文记录已停止：%1</translation>
    </message>
    <message>
        <source>Frame trace</source>
        <translation>通信报文记录</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>文本文件 (*.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Frame trace started: %1</source>
        <translation>通信报文记录已开始：%1</translation>
    </message>
</context>
<context>
    <name>dalvo::UpgradeUi</name>
    <message>
        <source>Please Open--》Device firmware(Model.kro)</source>
        <translation>请先打开固件文件（型号.kro）</translation>
    </message>
    <message>
        <source>A firmware upgrade is running. Closing the window stops it, and the device stays in its upgrade loader until it is upgraded again; nothing is lost: start the tool and the upgrade again to finish it.<byte value="xd"/>
Close anyway?</source>
        <translation>固件升级正在进行。关闭窗口会中止升级，设备将停留在升级引导程序中，直到再次升级；不会丢失任何内容：重新打开本工具并再次升级即可完成。<byte value="xd"/>
仍要关闭吗？</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Firmware file(*.kro)</source>
        <translation>固件文件 (*.kro)</translation>
    </message>
</context>
</TS>
