<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutPage</name>
    <message>
        <source>Host:</source>
        <translation>上位机:</translation>
    </message>
    <message>
        <source>Firm:</source>
        <translation>固件:</translation>
    </message>
    <message>
        <source>Lib:</source>
        <translation>库:</translation>
    </message>
    <message>
        <source>Serial:</source>
        <translation>序列号:</translation>
    </message>
    <message>
        <source>Imprint:</source>
        <translation>印记:</translation>
    </message>
    <message>
        <source>GetImprint</source>
        <translation>获取印记</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>升级</translation>
    </message>
</context>
<context>
    <name>AxisPanel</name>
    <message>
        <source>Abs</source>
        <translation>绝对</translation>
    </message>
    <message>
        <source>Rel</source>
        <translation>相对</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>X Tar Pos:</source>
        <translation>X目标位置:</translation>
    </message>
    <message>
        <source>X Tar Speed:</source>
        <translation>X目标速度:</translation>
    </message>
    <message>
        <source>X Tar Acc:</source>
        <translation>X加速度:</translation>
    </message>
    <message>
        <source>X Tar Dec:</source>
        <translation>X减速度:</translation>
    </message>
    <message>
        <source>X Home Speed:</source>
        <translation>X回零速度:</translation>
    </message>
    <message>
        <source>X Home Acc:</source>
        <translation>X回零加速度:</translation>
    </message>
    <message>
        <source>X Home Dir:</source>
        <translation>X回零方向:</translation>
    </message>
    <message>
        <source>X Home Fall:</source>
        <translation>X回零退距:</translation>
    </message>
    <message>
        <source>XHomeStart</source>
        <translation>X回零</translation>
    </message>
    <message>
        <source>Y Tar Pos:</source>
        <translation>Y目标位置:</translation>
    </message>
    <message>
        <source>Y Tar Speed:</source>
        <translation>Y目标速度:</translation>
    </message>
    <message>
        <source>Y Tar Acc:</source>
        <translation>Y加速度:</translation>
    </message>
    <message>
        <source>Y Tar Dec:</source>
        <translation>Y减速度:</translation>
    </message>
    <message>
        <source>Y Home Speed:</source>
        <translation>Y回零速度:</translation>
    </message>
    <message>
        <source>Y Home Acc:</source>
        <translation>Y回零加速度:</translation>
    </message>
    <message>
        <source>Y Home Dir:</source>
        <translation>Y回零方向:</translation>
    </message>
    <message>
        <source>Y Home Fall:</source>
        <translation>Y回零退距:</translation>
    </message>
    <message>
        <source>YHomeStart</source>
        <translation>Y回零</translation>
    </message>
    <message>
        <source>Z Tar Pos:</source>
        <translation>Z目标位置:</translation>
    </message>
    <message>
        <source>Z Tar Speed:</source>
        <translation>Z目标速度:</translation>
    </message>
    <message>
        <source>Z Tar Acc:</source>
        <translation>Z加速度:</translation>
    </message>
    <message>
        <source>Z Tar Dec:</source>
        <translation>Z减速度:</translation>
    </message>
    <message>
        <source>Z Home Speed:</source>
        <translation>Z回零速度:</translation>
    </message>
    <message>
        <source>Z Home Acc:</source>
        <translation>Z回零加速度:</translation>
    </message>
    <message>
        <source>Z Home Dir:</source>
        <translation>Z回零方向:</translation>
    </message>
    <message>
        <source>Z Home Fall:</source>
        <translation>Z回零退距:</translation>
    </message>
    <message>
        <source>ZHomeStart</source>
        <translation>Z回零</translation>
    </message>
</context>
<context>
    <name>ConnectDevice</name>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>1,5</source>
        <translation>1,5</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>设备:</translation>
    </message>
    <message>
        <source>Addr:</source>
        <translation>地址:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口:</translation>
    </message>
    <message>
        <source>color:rgb(200, 0, 0);</source>
        <translation>color:rgb(200, 0, 0);</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Address too long: at most %1 characters</source>
        <translation>地址过长：最多 %1 个字符</translation>
    </message>
    <message>
        <source>Connecting to %1, port %2 …</source>
        <translation>正在连接 %1，端口 %2 …</translation>
    </message>
</context>
<context>
    <name>CurvesPage</name>
    <message>
        <source>Pause Curves</source>
        <translation>暂停曲线</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>导出 CSV</translation>
    </message>
    <message>
        <source>Tab 1</source>
        <translation>页 1</translation>
    </message>
    <message>
        <source>Tab 2</source>
        <translation>页 2</translation>
    </message>
</context>
<context>
    <name>DrawHostPage</name>
    <message>
        <source>DrawLine</source>
        <translation>画直线</translation>
    </message>
    <message>
        <source>DrawArc</source>
        <translation>画圆弧</translation>
    </message>
    <message>
        <source>OpenDXF</source>
        <translation>打开DXF</translation>
    </message>
</context>
<context>
    <name>DxfOptionsDialog</name>
    <message>
        <source>DXF Cutting Options</source>
        <translation>DXF 切割选项</translation>
    </message>
    <message>
        <source>Cut holes before the parts that hold them</source>
        <translation>先切孔，再切包含孔的零件</translation>
    </message>
    <message>
        <source>Holes first</source>
        <translation>先切孔</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>As drawn</source>
        <translation>按图纸</translation>
    </message>
    <message>
        <source>Outside counter-clockwise, holes clockwise</source>
        <translation>外轮廓逆时针，孔顺时针</translation>
    </message>
    <message>
        <source>Outside clockwise, holes counter-clockwise</source>
        <translation>外轮廓顺时针，孔逆时针</translation>
    </message>
    <message>
        <source>Kerf width (0: none)</source>
        <translation>切缝宽度（0：无）</translation>
    </message>
    <message>
        <source>Kerf width</source>
        <translation>切缝宽度</translation>
    </message>
    <message>
        <source>Lead-in length (0: none)</source>
        <translation>引入线长度（0：无）</translation>
    </message>
    <message>
        <source>Lead-in length</source>
        <translation>引入线长度</translation>
    </message>
    <message>
        <source>Lead-out length (0: none)</source>
        <translation>引出线长度（0：无）</translation>
    </message>
    <message>
        <source>Lead-out length</source>
        <translation>引出线长度</translation>
    </message>
    <message>
        <source>Leads as quarter arcs</source>
        <translation>引线为四分之一圆弧</translation>
    </message>
    <message>
        <source>Arc leads</source>
        <translation>圆弧引线</translation>
    </message>
    <message>
        <source>Tabs on outer contours (0: none)</source>
        <translation>外轮廓上的连接桥（0：无）</translation>
    </message>
    <message>
        <source>Tabs</source>
        <translation>连接桥</translation>
    </message>
    <message>
        <source>Tab width</source>
        <translation>连接桥宽度</translation>
    </message>
    <message>
        <source>Placement</source>
        <translation>放置</translation>
    </message>
    <message>
        <source>Lower-left corner at the origin</source>
        <translation>左下角对齐原点</translation>
    </message>
    <message>
        <source>Centred on the origin</source>
        <translation>中心对齐原点</translation>
    </message>
    <message>
        <source>Offset X</source>
        <translation>偏移 X</translation>
    </message>
    <message>
        <source>Offset Y</source>
        <translation>偏移 Y</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Options problem</source>
        <translation>选项问题</translation>
    </message>
    <message>
        <source>Tabs need a width: give the tab width, or set the tabs to 0</source>
        <translation>连接桥需要宽度：请填写连接桥宽度，或将连接桥数设为 0</translation>
    </message>
    <message>
        <source>A tab width needs a number of tabs: give the tabs, or set the width to 0</source>
        <translation>连接桥宽度需要连接桥数：请填写连接桥数，或将宽度设为 0</translation>
    </message>
</context>
<context>
    <name>FieldValue</name>
    <message>
        <source>empty: type a number</source>
        <translation>为空：请输入数字</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number</source>
        <translation>“%1”不是整数</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number</source>
        <translation>“%1”不是数字</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is out of range</source>
        <translation>“%1”超出范围</translation>
    </message>
    <message>
        <source>%1 is outside %2 to %3</source>
        <translation>%1 不在 %2 到 %3 之间</translation>
    </message>
    <message>
        <source>must be above 0</source>
        <translation>必须大于 0</translation>
    </message>
    <message>
        <source>must be 1 or 2</source>
        <translation>必须为 1 或 2</translation>
    </message>
</context>
<context>
    <name>FleetDock</name>
    <message>
        <source>Fleet</source>
        <translation>设备总览</translation>
    </message>
</context>
<context>
    <name>FleetModel</name>
    <message>
        <source>Controller</source>
        <translation>控制器</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>Part</source>
        <translation>分段</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>进度</translation>
    </message>
    <message>
        <source>Time Left</source>
        <translation>剩余时间</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>Stop pending</source>
        <translation>停止待发</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>第 %1 段，共 %2 段</translation>
    </message>
</context>
<context>
    <name>FleetPage</name>
    <message>
        <source>Fleet</source>
        <translation>设备总览</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>查找：</translation>
    </message>
    <message>
        <source>Controller, address, program or alarm</source>
        <translation>控制器、地址、程序或报警</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>显示：</translation>
    </message>
    <message>
        <source>All controllers</source>
        <translation>全部控制器</translation>
    </message>
    <message>
        <source>Running or moving</source>
        <translation>运行或运动中</translation>
    </message>
    <message>
        <source>With alarms</source>
        <translation>有报警</translation>
    </message>
    <message>
        <source>Link not up</source>
        <translation>连接未建立</translation>
    </message>
    <message>
        <source>All Stop Selected</source>
        <translation>停止所选</translation>
    </message>
    <message>
        <source>Ends the program and stops every axis of the selected controllers now</source>
        <translation>立即结束所选控制器的程序并停止其所有轴</translation>
    </message>
    <message>
        <source>All Stop Every Controller</source>
        <translation>停止全部控制器</translation>
    </message>
    <message>
        <source>Ends the program and stops every axis of every connected controller now, listed or not</source>
        <translation>立即结束所有已连接控制器的程序并停止其所有轴（无论是否列出）</translation>
    </message>
    <message>
        <source>All Stop from the fleet sent to %1</source>
        <translation>设备总览的全部停止已发送至 %1</translation>
    </message>
    <message>
        <source>All Stop from the fleet waits for the link of %1 (stop pending)</source>
        <translation>设备总览的全部停止等待 %1 的连接（停止待发）</translation>
    </message>
    <message>
        <source>%1 of %2 controllers listed</source>
        <translation>列出 %1 / %2 台控制器</translation>
    </message>
</context>
<context>
    <name>InterpolationPage</name>
    <message>
        <source>2Line Inter</source>
        <translation>两轴直线插补</translation>
    </message>
    <message>
        <source>X Tar Pos:</source>
        <translation>X目标位置:</translation>
    </message>
    <message>
        <source>Y Tar Pos:</source>
        <translation>Y目标位置:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>速度:</translation>
    </message>
    <message>
        <source>Acc:</source>
        <translation>加速度:</translation>
    </message>
    <message>
        <source>Dec:</source>
        <translation>减速度:</translation>
    </message>
    <message>
        <source>Axis:</source>
        <translation>轴:</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>3Line Inter</source>
        <translation>三轴直线插补</translation>
    </message>
    <message>
        <source>Z Tar Pos:</source>
        <translation>Z目标位置:</translation>
    </message>
    <message>
        <source>2Arc Inter</source>
        <translation>两轴圆弧插补</translation>
    </message>
    <message>
        <source>Center X:</source>
        <translation>圆心X:</translation>
    </message>
    <message>
        <source>Center Y:</source>
        <translation>圆心Y:</translation>
    </message>
    <message>
        <source>Radius:</source>
        <translation>半径:</translation>
    </message>
    <message>
        <source>Dir</source>
        <translation>方向</translation>
    </message>
</context>
<context>
    <name>IoPage</name>
    <message>
        <source>Local IO:</source>
        <translation>本地IO:</translation>
    </message>
    <message>
        <source>IN0</source>
        <translation>IN0</translation>
    </message>
    <message>
        <source>IN1</source>
        <translation>IN1</translation>
    </message>
    <message>
        <source>IN2</source>
        <translation>IN2</translation>
    </message>
    <message>
        <source>IN3</source>
        <translation>IN3</translation>
    </message>
    <message>
        <source>OUT0</source>
        <translation>OUT0</translation>
    </message>
    <message>
        <source>OUT1</source>
        <translation>OUT1</translation>
    </message>
    <message>
        <source>OUT2</source>
        <translation>OUT2</translation>
    </message>
    <message>
        <source>OUT3</source>
        <translation>OUT3</translation>
    </message>
    <message>
        <source>Limit:</source>
        <translation>限位:</translation>
    </message>
    <message>
        <source>XLimit+</source>
        <translation>X正限位</translation>
    </message>
    <message>
        <source>YLimit+</source>
        <translation>Y正限位</translation>
    </message>
    <message>
        <source>ZLimit+</source>
        <translation>Z正限位</translation>
    </message>
    <message>
        <source>XLimit-</source>
        <translation>X负限位</translation>
    </message>
    <message>
        <source>YLimit-</source>
        <translation>Y负限位</translation>
    </message>
    <message>
        <source>ZLimit-</source>
        <translation>Z负限位</translation>
    </message>
    <message>
        <source>EX-IO</source>
        <translation>扩展IO</translation>
    </message>
    <message>
        <source>New ExIO</source>
        <translation>新建扩展IO</translation>
    </message>
</context>
<context>
    <name>JobHistoryDock</name>
    <message>
        <source>Job History</source>
        <translation>作业历史</translation>
    </message>
    <message>
        <source>The job history cannot be opened: %1</source>
        <translation>无法打开作业历史：%1</translation>
    </message>
</context>
<context>
    <name>JobHistoryPage</name>
    <message>
        <source>Job History</source>
        <translation>作业历史</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>查找：</translation>
    </message>
    <message>
        <source>Program or controller</source>
        <translation>程序或控制器</translation>
    </message>
    <message>
        <source>Outcome:</source>
        <translation>结果：</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>导出 CSV…</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>导出 CSV</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>运行记录</translation>
    </message>
    <message>
        <source>Runs shown</source>
        <translation>显示的运行记录</translation>
    </message>
</context>
<context>
    <name>MachinePage</name>
    <message>
        <source>Machine profile</source>
        <translation>机床配置</translation>
    </message>
    <message>
        <source>Which way is up:</source>
        <translation>Z 轴向上方向：</translation>
    </message>
    <message>
        <source>The direction in which Z lifts the tool out of the work: with +Z up lifts go to larger Z, with +Z down to smaller Z</source>
        <translation>Z 轴把刀具抬离工件的方向：+Z 向上时抬刀到更大的 Z，+Z 向下时抬刀到更小的 Z</translation>
    </message>
    <message>
        <source>+Z is up</source>
        <translation>+Z 向上</translation>
    </message>
    <message>
        <source>+Z is down</source>
        <translation>+Z 向下</translation>
    </message>
    <message>
        <source>Travel height (Z):</source>
        <translation>空移高度 (Z)：</translation>
    </message>
    <message>
        <source>The safe height the tool travels at: the drawing import, start from a row and the ends of a program&apos;s parts use it</source>
        <translation>刀具空移的安全高度：图纸导入、从某行开始以及程序分段的结束处都使用它</translation>
    </message>
    <message>
        <source>Work height (Z):</source>
        <translation>加工高度 (Z)：</translation>
    </message>
    <message>
        <source>The height the drawing import cuts at</source>
        <translation>图纸导入时的切削高度</translation>
    </message>
    <message>
        <source>Soft limits:</source>
        <translation>软限位：</translation>
    </message>
    <message>
        <source>Read from controller</source>
        <translation>从控制器读取</translation>
    </message>
    <message>
        <source>Reads the controller&apos;s parameters again; the soft limits are set on the Para page</source>
        <translation>重新读取控制器参数；软限位在参数页设置</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Keeps the profile for this controller&apos;s address</source>
        <translation>按此控制器的地址保存配置</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>还原</translation>
    </message>
    <message>
        <source>Shows the profile as it was last saved</source>
        <translation>显示上次保存的配置</translation>
    </message>
    <message>
        <source>Not read from the controller yet</source>
        <translation>尚未从控制器读取</translation>
    </message>
    <message>
        <source>%1 from %2 to %3</source>
        <translation>%1 从 %2 到 %3</translation>
    </message>
    <message>
        <source>%1 without limits</source>
        <translation>%1 无限位</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>未保存：%1</translation>
    </message>
    <message>
        <source>Controller: %1 machine profile Not Saved: %2</source>
        <translation>控制器：%1 机床配置未保存：%2</translation>
    </message>
    <message>
        <source>Controller: %1 machine profile saved: %2, travel height Z %3, work height Z %4</source>
        <translation>控制器：%1 机床配置已保存：%2，空移高度 Z %3，加工高度 Z %4</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>主窗口</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>控制器</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>服务器</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Shift+C</source>
        <translation>Shift+C</translation>
    </message>
    <message>
        <source>CloseConnect</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <source>Shift+X</source>
        <translation>Shift+X</translation>
    </message>
    <message>
        <source>DeviceList</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>注销</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Halvern Korvane-Controller</source>
        <translation>Halvern Korvane-Controller</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>3Axis-Controller</source>
        <translation>三轴控制器</translation>
    </message>
    <message>
        <source>&lt;h2&gt;No controller connected&lt;/h2&gt;&lt;p&gt;Choose &lt;b&gt;%1 &amp;gt; %2&lt;/b&gt; (&lt;b&gt;%3&lt;/b&gt;), enter the controller&apos;s address and port, and press Confirm.&lt;/p&gt;&lt;p&gt;Then double-click the controller in the Device list to open its view.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;未连接控制器&lt;/h2&gt;&lt;p&gt;选择 &lt;b&gt;%1 &amp;gt; %2&lt;/b&gt;（&lt;b&gt;%3&lt;/b&gt;），输入控制器的地址和端口，然后按“确认”。&lt;/p&gt;&lt;p&gt;之后在设备列表中双击该控制器，打开它的操作界面。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h2&gt;No device view open&lt;/h2&gt;&lt;p&gt;Double-click a controller in the Device list to open its view, or choose &lt;b&gt;%1 &amp;gt; %2&lt;/b&gt; (&lt;b&gt;%3&lt;/b&gt;) to connect another one.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;未打开设备界面&lt;/h2&gt;&lt;p&gt;在设备列表中双击控制器以打开它的操作界面，或选择 &lt;b&gt;%1 &amp;gt; %2&lt;/b&gt;（&lt;b&gt;%3&lt;/b&gt;）连接另一台控制器。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Job History</source>
        <translation>作业历史</translation>
    </message>
    <message>
        <source>The job history cannot be opened: %1</source>
        <translation>无法打开作业历史：%1</translation>
    </message>
    <message>
        <source>Runs the last session left open, now marked interrupted: %1</source>
        <translation>上次会话未结束、现已标记为中断的运行：%1</translation>
    </message>
    <message>
        <source>Fleet</source>
        <translation>设备总览</translation>
    </message>
</context>
<context>
    <name>NewFile</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>FileName:</source>
        <translation>文件名:</translation>
    </message>
    <message>
        <source>Comfirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ParameterPage</name>
    <message>
        <source>DevicePara</source>
        <translation>设备参数</translation>
    </message>
    <message>
        <source>ID:</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>232 Boud</source>
        <translation>232波特率</translation>
    </message>
    <message>
        <source>485 Boud</source>
        <translation>485波特率</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口:</translation>
    </message>
    <message>
        <source>XPara</source>
        <translation>X参数</translation>
    </message>
    <message>
        <source>Lead:</source>
        <translation>导程:</translation>
    </message>
    <message>
        <source>Div:</source>
        <translation>细分:</translation>
    </message>
    <message>
        <source>Home Time:</source>
        <translation>回零时间:</translation>
    </message>
    <message>
        <source>SoftLimitP:</source>
        <translation>正软限位:</translation>
    </message>
    <message>
        <source>SoftLimitN:</source>
        <translation>负软限位:</translation>
    </message>
    <message>
        <source>YPara</source>
        <translation>Y参数</translation>
    </message>
    <message>
        <source>ZPara</source>
        <translation>Z参数</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>复位</translation>
    </message>
</context>
<context>
    <name>PartChain</name>
    <message>
        <source>Stopped while the parts were downloading: no part is started</source>
        <translation>在下载各部分时已停止：不启动任何部分</translation>
    </message>
    <message>
        <source>Stopped during %1: no further part is started</source>
        <translation>在%1期间已停止：不再启动后续部分</translation>
    </message>
    <message>
        <source>Part %1 of %2</source>
        <translation>第 %1 部分（共 %2 部分）</translation>
    </message>
    <message>
        <source>the download was cancelled</source>
        <translation>下载已取消</translation>
    </message>
    <message>
        <source>%1 could not be downloaded (%2): no further part is started</source>
        <translation>%1无法下载（%2）：不再启动后续部分</translation>
    </message>
    <message>
        <source>%1 downloaded: %2</source>
        <translation>%1已下载：%2</translation>
    </message>
    <message>
        <source>%1 starts: %2, rows %3 to %4 of the program</source>
        <translation>%1启动：%2，程序第 %3 至 %4 行</translation>
    </message>
    <message>
        <source>Program %1 could not be deleted from the controller: %2</source>
        <translation>无法从控制器删除程序 %1：%2</translation>
    </message>
    <message>
        <source>%1 did not start (%2): no further part is started</source>
        <translation>%1未启动（%2）：不再启动后续部分</translation>
    </message>
    <message>
        <source>%1 runs</source>
        <translation>%1正在运行</translation>
    </message>
    <message>
        <source>%1 was never seen running: no further part is started</source>
        <translation>从未看到%1运行：不再启动后续部分</translation>
    </message>
    <message>
        <source>%1 ended with a limit switch triggered: no further part is started</source>
        <translation>%1结束时有限位开关触发：不再启动后续部分</translation>
    </message>
    <message>
        <source>%1 finished: the program ran to its end</source>
        <translation>%1已完成：程序已运行到结尾</translation>
    </message>
    <message>
        <source>%1 is not on the controller after its download: no further part is started</source>
        <translation>%1下载后不在控制器上：不再启动后续部分</translation>
    </message>
    <message>
        <source>%1 finished; %2 starts once it is downloaded</source>
        <translation>%1已完成；%2下载完成后启动</translation>
    </message>
    <message>
        <source>The link to the controller is down: the download of the parts ends</source>
        <translation>与控制器的连接已断开：各部分的下载结束</translation>
    </message>
    <message>
        <source>The link to the controller is down during %1: no further part is started</source>
        <translation>在%1期间与控制器的连接断开：不再启动后续部分</translation>
    </message>
    <message>
        <source>%1 not started: no status has been read from the controller yet</source>
        <translation>%1 未启动：尚未从控制器读到状态</translation>
    </message>
    <message>
        <source>%1 not started: the controller is running a program or an axis is moving</source>
        <translation>%1 未启动：控制器正在运行程序或有轴在运动</translation>
    </message>
    <message>
        <source>%1 not started</source>
        <translation>%1 未启动</translation>
    </message>
    <message>
        <source>%1 not finished</source>
        <translation>%1 未完成</translation>
    </message>
    <message>
        <source>%1: the program ended at row %2 of %3 before its end (%4) — stopped from elsewhere?</source>
        <translation>%1：程序在第 %2 行（共 %3 行）提前结束（%4）——是否被别处停止？</translation>
    </message>
    <message>
        <source>%1: %2 ended before its end (%3) — stopped from elsewhere?</source>
        <translation>%1：%2 提前结束（%3）——是否被别处停止？</translation>
    </message>
    <message>
        <source>where it ends cannot be worked out from its rows</source>
        <translation>无法从其程序行推算结束位置</translation>
    </message>
    <message>
        <source>the axes stand at %1, its end is %2</source>
        <translation>轴停在 %1，应结束于 %2</translation>
    </message>
</context>
<context>
    <name>ProgramHostPage</name>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>NewLine</source>
        <translation>插入行</translation>
    </message>
    <message>
        <source>DelLine</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>UpLine</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>DownLine</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>Compile</source>
        <translation>编译</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
</context>
<context>
    <name>ProgramJobPanel</name>
    <message>
        <source>the controller&apos;s connection changed</source>
        <translation>控制器的连接已改变</translation>
    </message>
    <message>
        <source>Watching %1</source>
        <translation>正在跟踪 %1</translation>
    </message>
    <message>
        <source>Row %1 of %2 · %3% · run %4 · left %5</source>
        <translation>第 %1 行，共 %2 行 · %3% · 已运行 %4 · 剩余 %5</translation>
    </message>
    <message>
        <source>%1 finished</source>
        <translation>%1 已完成</translation>
    </message>
    <message>
        <source>%1 stopped at row %2</source>
        <translation>%1 停止于第 %2 行</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 失败：%2</translation>
    </message>
    <message>
        <source>run %1</source>
        <translation>运行 %1</translation>
    </message>
    <message>
        <source>the program in its tab is not compiled</source>
        <translation>其标签页中的程序未编译</translation>
    </message>
    <message>
        <source>it is not the program of the current tab</source>
        <translation>它不是当前标签页的程序</translation>
    </message>
    <message>
        <source>%1 runs; its position is not drawn over the program: %2</source>
        <translation>%1 正在运行；其位置不在程序上绘制：%2</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>已完成</translation>
    </message>
    <message>
        <source>Stopped at row %1</source>
        <translation>停在第 %1 行</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>%1 已停止</translation>
    </message>
    <message>
        <source>Start From Row takes it up again at row %1</source>
        <translation>从某行开始可在第 %1 行继续</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Device Operater Opened</source>
        <translation>设备操作页已打开</translation>
    </message>
    <message>
        <source>Open TRX7150-%1Device Operater</source>
        <translation>打开 TRX7150-%1 设备操作页</translation>
    </message>
    <message>
        <source>Connect Controller Failed：%1</source>
        <translation>连接控制器失败：%1</translation>
    </message>
    <message>
        <source>Connect Success, Code：%1 Controller-IP：%2  Port：%3</source>
        <translation>连接成功，编号：%1 控制器IP：%2  端口：%3</translation>
    </message>
    <message>
        <source>Close Success</source>
        <translation>关闭成功</translation>
    </message>
    <message>
        <source>Log in Server Failed</source>
        <translation>登录服务器失败</translation>
    </message>
    <message>
        <source>Log in Server Success</source>
        <translation>登录服务器成功</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>LinkStatus</source>
        <translation>连接状态</translation>
    </message>
    <message>
        <source>DeviceStatus</source>
        <translation>设备状态</translation>
    </message>
    <message>
        <source>XStatus</source>
        <translation>X状态</translation>
    </message>
    <message>
        <source>YStatus</source>
        <translation>Y状态</translation>
    </message>
    <message>
        <source>ZStatus</source>
        <translation>Z状态</translation>
    </message>
    <message>
        <source>XHome</source>
        <translation>X回零</translation>
    </message>
    <message>
        <source>YHome</source>
        <translation>Y回零</translation>
    </message>
    <message>
        <source>ZHome</source>
        <translation>Z回零</translation>
    </message>
    <message>
        <source>XLimit</source>
        <translation>X限位</translation>
    </message>
    <message>
        <source>YLimit</source>
        <translation>Y限位</translation>
    </message>
    <message>
        <source>ZLimit</source>
        <translation>Z限位</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Unkown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>运行中</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>回零中</translation>
    </message>
    <message>
        <source>Home Done</source>
        <translation>回零完成</translation>
    </message>
    <message>
        <source>No Home</source>
        <translation>未回零</translation>
    </message>
    <message>
        <source>Home Overtime</source>
        <translation>回零超时</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>无限位</translation>
    </message>
    <message>
        <source>Limit +&amp;- Trigger</source>
        <translation>正负限位触发</translation>
    </message>
    <message>
        <source>Limit- Trigger</source>
        <translation>负限位触发</translation>
    </message>
    <message>
        <source>Limit+ Trigger</source>
        <translation>正限位触发</translation>
    </message>
    <message>
        <source>Limit+ No Trigger</source>
        <translation>正限位未触发</translation>
    </message>
    <message>
        <source>Limit- No Trigger</source>
        <translation>负限位未触发</translation>
    </message>
    <message>
        <source>Single-JOG</source>
        <translation>单轴点动</translation>
    </message>
    <message>
        <source>Interply</source>
        <translation>插补</translation>
    </message>
    <message>
        <source>IO&amp;EXIO</source>
        <translation>IO&amp;EXIO</translation>
    </message>
    <message>
        <source>Para</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>RealtimeCurve</source>
        <translation>实时曲线</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>绘图</translation>
    </message>
    <message>
        <source>SpeedCurve</source>
        <translation>速度曲线</translation>
    </message>
    <message>
        <source>PosCurve</source>
        <translation>位置曲线</translation>
    </message>
    <message>
        <source>X Y ZSpeed Curve</source>
        <translation>X Y Z速度曲线</translation>
    </message>
    <message>
        <source>X Y ZPos Curve</source>
        <translation>X Y Z位置曲线</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Controller: %1 Para Read Success</source>
        <translation>控制器：%1 参数读取成功</translation>
    </message>
    <message>
        <source>Controller: %1 Para Set Success</source>
        <translation>控制器：%1 参数设置成功</translation>
    </message>
    <message>
        <source>Open Device Firm</source>
        <translation>打开设备固件</translation>
    </message>
    <message>
        <source>Firm(*.bin)</source>
        <translation>固件(*.bin)</translation>
    </message>
    <message>
        <source>Controller: %1 Start Download File</source>
        <translation>控制器：%1 开始下载文件</translation>
    </message>
    <message>
        <source>Controller: %1 Update Success</source>
        <translation>控制器：%1 升级成功</translation>
    </message>
    <message>
        <source>打开dxf文件</source>
        <translation>打开dxf文件</translation>
    </message>
    <message>
        <source>图形文件(*.dxf)</source>
        <translation>图形文件(*.dxf)</translation>
    </message>
    <message>
        <source>OpenDXF</source>
        <translation>打开DXF</translation>
    </message>
    <message>
        <source>%1 already exists. Overwrite it?</source>
        <translation>%1 已存在。是否覆盖？</translation>
    </message>
    <message>
        <source>New File</source>
        <translation>新建文件</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>适应窗口</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>unused by this function; the cell is not compiled</source>
        <translation>此功能不使用该参数；该单元格不参与编译</translation>
    </message>
    <message>
        <source>unused</source>
        <translation>未使用</translation>
    </message>
    <message>
        <source>Run time about %1 (%2 moves)</source>
        <translation>运行时间约 %1（%2 段运动）</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>连接中</translation>
    </message>
    <message>
        <source>Not answering</source>
        <translation>无应答</translation>
    </message>
    <message>
        <source>Link lost</source>
        <translation>连接丢失</translation>
    </message>
    <message>
        <source>Reconnecting</source>
        <translation>重新连接中</translation>
    </message>
    <message>
        <source>WSA failed</source>
        <translation>网络初始化失败</translation>
    </message>
    <message>
        <source>WSA version error</source>
        <translation>网络版本错误</translation>
    </message>
    <message>
        <source>set block failed</source>
        <translation>设置阻塞模式失败</translation>
    </message>
    <message>
        <source>Select failed</source>
        <translation>等待连接失败</translation>
    </message>
    <message>
        <source>Timed out: the controller did not answer within one second</source>
        <translation>超时：控制器在一秒内没有应答</translation>
    </message>
    <message>
        <source>The address is too long</source>
        <translation>地址太长</translation>
    </message>
    <message>
        <source>Refused: nothing accepts connections on this port of the address</source>
        <translation>被拒绝：该地址的此端口上没有程序接受连接</translation>
    </message>
    <message>
        <source>Timed out: the controller did not answer</source>
        <translation>超时：控制器没有应答</translation>
    </message>
    <message>
        <source>No route to the address: check the address and the network cable</source>
        <translation>无法到达该地址：请检查地址和网线</translation>
    </message>
    <message>
        <source>Not an IPv4 address: write it as four numbers such as 192.168.0.30</source>
        <translation>不是 IPv4 地址：请写成四个数字，例如 192.168.0.30</translation>
    </message>
    <message>
        <source>System error %1: %2</source>
        <translation>系统错误 %1：%2</translation>
    </message>
    <message>
        <source>Error code %1</source>
        <translation>错误码 %1</translation>
    </message>
    <message>
        <source>Already connected as TRX7150-%1</source>
        <translation>已作为 TRX7150-%1 连接</translation>
    </message>
    <message>
        <source>Controller: %1 Not Answering, Reconnecting</source>
        <translation>控制器：%1 无应答，正在重新连接</translation>
    </message>
    <message>
        <source>Controller: %1 Link Lost, Retrying</source>
        <translation>控制器：%1 连接丢失，正在重试</translation>
    </message>
    <message>
        <source>Controller: %1 Link Reopened, Sending Pending Stops And Reading Status</source>
        <translation>控制器：%1 连接已重新打开，正在发送待发的停止命令并读取状态</translation>
    </message>
    <message>
        <source>Controller: %1 Link Restored</source>
        <translation>控制器：%1 连接已恢复</translation>
    </message>
    <message>
        <source>Close Controller</source>
        <translation>关闭控制器</translation>
    </message>
    <message>
        <source>Controller: %1 has not received a stop yet (its link is down). Closing gives it up and the axis may keep moving. Close anyway?</source>
        <translation>控制器：%1 尚未收到停止命令（连接已断开）。关闭将放弃该命令，轴可能继续运动。仍要关闭吗？</translation>
    </message>
    <message>
        <source>Controller: %1 Closed With A Stop Not Delivered, Check The Machine</source>
        <translation>控制器：%1 已关闭，停止命令未送达，请检查机器</translation>
    </message>
    <message>
        <source>Controller: %1 %2</source>
        <translation>控制器：%1 %2</translation>
    </message>
    <message>
        <source> (stop pending)</source>
        <translation>（停止待发）</translation>
    </message>
    <message>
        <source>Time (s)</source>
        <translation>时间（秒）</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>X Position</source>
        <translation>X 位置</translation>
    </message>
    <message>
        <source>Y Position</source>
        <translation>Y 位置</translation>
    </message>
    <message>
        <source>Resume Curves</source>
        <translation>继续曲线</translation>
    </message>
    <message>
        <source>Pause Curves</source>
        <translation>暂停曲线</translation>
    </message>
    <message>
        <source>Export Curve</source>
        <translation>导出曲线</translation>
    </message>
    <message>
        <source>CSV(*.csv)</source>
        <translation>CSV 文件(*.csv)</translation>
    </message>
    <message>
        <source>Curve Exported, File Path：%1</source>
        <translation>曲线已导出，文件路径：%1</translation>
    </message>
    <message>
        <source>Curve Export Fail, File Path：%1 (%2)</source>
        <translation>曲线导出失败，文件路径：%1（%2）</translation>
    </message>
    <message>
        <source>Controller: %1 2-Axis Line Not Started: tick two of X, Y and Z</source>
        <translation>控制器：%1 两轴直线未启动：请勾选 X、Y、Z 中的两个轴</translation>
    </message>
    <message>
        <source>Controller: %1 2-Axis Arc Not Started: tick two of X, Y and Z</source>
        <translation>控制器：%1 两轴圆弧未启动：请勾选 X、Y、Z 中的两个轴</translation>
    </message>
    <message>
        <source>%1 of %2 bytes</source>
        <translation>%1 / %2 字节</translation>
    </message>
    <message>
        <source>Controller: %1 Update Cancelled, Firmware Not Changed</source>
        <translation>控制器：%1 升级已取消，固件未改变</translation>
    </message>
    <message>
        <source>The clipboard is empty</source>
        <translation>剪贴板为空</translation>
    </message>
    <message>
        <source>clipboard</source>
        <translation>剪贴板</translation>
    </message>
    <message>
        <source>The clipboard holds no program rows</source>
        <translation>剪贴板中没有程序行</translation>
    </message>
    <message>
        <source>integer operand</source>
        <translation>整数操作数</translation>
    </message>
    <message>
        <source>number</source>
        <translation>数字</translation>
    </message>
    <message>
        <source>the speed must be above 0 (the cell is empty)</source>
        <translation>速度必须大于 0（单元格为空）</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number</source>
        <translation>“%1”不是数字</translation>
    </message>
    <message>
        <source>the speed must be above 0, not %1</source>
        <translation>速度必须大于 0，而不是 %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number; this cell takes one</source>
        <translation>“%1”不是整数；此单元格需要整数</translation>
    </message>
    <message>
        <source>%1 is negative; this cell takes 0 or more</source>
        <translation>%1 是负数；此单元格需要 0 或更大的数</translation>
    </message>
    <message>
        <source>axis %1 is not 0 (X), 1 (Y) or 2 (Z)</source>
        <translation>轴 %1 不是 0（X）、1（Y）或 2（Z）</translation>
    </message>
    <message>
        <source>axis mask %1 is outside 1..7</source>
        <translation>轴掩码 %1 不在 1..7 之内</translation>
    </message>
    <message>
        <source>axes %1 are not 3 (XY), 5 (XZ) or 6 (YZ)</source>
        <translation>轴 %1 不是 3（XY）、5（XZ）或 6（YZ）</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Insert Row</source>
        <translation>插入行</translation>
    </message>
    <message>
        <source>Insert %1 Rows</source>
        <translation>插入 %1 行</translation>
    </message>
    <message>
        <source>Delete Row %1</source>
        <translation>删除第 %1 行</translation>
    </message>
    <message>
        <source>Delete %1 Rows</source>
        <translation>删除 %1 行</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no function; type a part of a name or a code</source>
        <translation>“%1”不是功能名；请输入名称的一部分或功能码</translation>
    </message>
    <message>
        <source>Paste Row</source>
        <translation>粘贴行</translation>
    </message>
    <message>
        <source>Paste %1 Rows</source>
        <translation>粘贴 %1 行</translation>
    </message>
    <message>
        <source>Edit Row %1</source>
        <translation>编辑第 %1 行</translation>
    </message>
    <message>
        <source>Function Of Row %1</source>
        <translation>第 %1 行的功能</translation>
    </message>
    <message>
        <source>Move Row %1</source>
        <translation>移动第 %1 行</translation>
    </message>
    <message>
        <source>Open Program</source>
        <translation>打开程序</translation>
    </message>
    <message>
        <source>Program(*.trx)</source>
        <translation>程序(*.trx)</translation>
    </message>
    <message>
        <source>Choose Save Dir</source>
        <translation>选择保存目录</translation>
    </message>
    <message>
        <source>Close Program</source>
        <translation>关闭程序</translation>
    </message>
    <message>
        <source>Program %1 has changes that are not saved. Save them?</source>
        <translation>程序 %1 有未保存的修改。要保存吗？</translation>
    </message>
    <message>
        <source>Open File Fail, File Path：%1 (%2)</source>
        <translation>打开文件失败，文件路径：%1（%2）</translation>
    </message>
    <message>
        <source>Open File Success</source>
        <translation>打开文件成功</translation>
    </message>
    <message>
        <source>Save Fail, File Path：%1 (%2)</source>
        <translation>保存失败，文件路径：%1（%2）</translation>
    </message>
    <message>
        <source>Save Success, File Path：%1</source>
        <translation>保存成功，文件路径：%1</translation>
    </message>
    <message>
        <source>File Not Save, Save And Compile</source>
        <translation>文件未保存，请保存后编译</translation>
    </message>
    <message>
        <source>Row %1, Para%2: %3</source>
        <translation>第 %1 行，参数%2：%3</translation>
    </message>
    <message>
        <source>%1 more values the functions cannot take</source>
        <translation>另有 %1 个功能无法接受的值</translation>
    </message>
    <message>
        <source>Compile Fail, File Path：%1</source>
        <translation>编译失败，文件路径：%1</translation>
    </message>
    <message>
        <source>Compile Success, Please Download</source>
        <translation>编译成功，请下载</translation>
    </message>
    <message>
        <source>No File Choose, Can&apos;t Download</source>
        <translation>未选择文件，无法下载</translation>
    </message>
    <message>
        <source>File Didn&apos;t Compile, Can&apos;t Download</source>
        <translation>文件未编译，无法下载</translation>
    </message>
    <message>
        <source>Download Success</source>
        <translation>下载成功</translation>
    </message>
    <message>
        <source>Program %1 Is Not On The Controller, Download It First</source>
        <translation>程序 %1 不在控制器上，请先下载</translation>
    </message>
    <message>
        <source>No Stored Program Chosen, Nothing Deleted</source>
        <translation>未选择控制器上的程序，没有删除任何内容</translation>
    </message>
    <message>
        <source>Program name %1 is too long for the controller: %2 bytes in UTF-8 with &quot;.elo&quot;, at most %3</source>
        <translation>程序名 %1 对控制器来说太长：加上“.elo”后为 %2 个 UTF-8 字节，最多 %3 个</translation>
    </message>
    <message>
        <source>Start Success</source>
        <translation>启动成功</translation>
    </message>
    <message>
        <source>Stop Success</source>
        <translation>停止成功</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>删除成功</translation>
    </message>
    <message>
        <source>cannot open the file: %1</source>
        <translation>无法打开文件：%1</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>无法读取文件：%1</translation>
    </message>
    <message>
        <source>the binary drawing holds no group</source>
        <translation>二进制图形文件中没有组</translation>
    </message>
    <message>
        <source>line %1 is longer than %2 bytes</source>
        <translation>第 %1 行超过 %2 字节</translation>
    </message>
    <message>
        <source>line %1 holds a NUL byte</source>
        <translation>第 %1 行含有 NUL 字节</translation>
    </message>
    <message>
        <source>line %1: the group code is missing</source>
        <translation>第 %1 行：缺少组码</translation>
    </message>
    <message>
        <source>line %1: group code &quot;%2&quot; is not a number</source>
        <translation>第 %1 行：组码“%2”不是数字</translation>
    </message>
    <message>
        <source>line %1: group code %2 lies outside the DXF range 0 to %3</source>
        <translation>第 %1 行：组码 %2 超出 DXF 范围 0 到 %3</translation>
    </message>
    <message>
        <source>line %1: group code %2 has no value line</source>
        <translation>第 %1 行：组码 %2 没有值行</translation>
    </message>
    <message>
        <source>byte %1: group code %2 lies outside the DXF range 0 to %3</source>
        <translation>第 %1 字节：组码 %2 超出 DXF 范围 0 到 %3</translation>
    </message>
    <message>
        <source>byte %1: group code %2 cannot be read: %3</source>
        <translation>第 %1 字节：无法读取组码 %2：%3</translation>
    </message>
    <message>
        <source>byte %1: the file ends inside a group</source>
        <translation>第 %1 字节：文件在组中间结束</translation>
    </message>
    <message>
        <source>DXF import cancelled, nothing written: %1</source>
        <translation>DXF 导入已取消，未写入任何内容：%1</translation>
    </message>
    <message>
        <source>Open DXF Fail: %1</source>
        <translation>打开 DXF 失败：%1</translation>
    </message>
    <message>
        <source>Open DXF Fail: %1 (%2)</source>
        <translation>打开 DXF 失败：%1（%2）</translation>
    </message>
    <message>
        <source>DXF objects with coordinates out of range not imported: %1</source>
        <translation>坐标超出范围的 DXF 对象未导入：%1</translation>
    </message>
    <message>
        <source>No point, line, arc or circle in DXF: %1</source>
        <translation>DXF 中没有点、直线、圆弧或圆：%1</translation>
    </message>
    <message>
        <source>DXF entities not imported: %1</source>
        <translation>未导入的 DXF 实体：%1</translation>
    </message>
    <message>
        <source>Write Program Fail: %1</source>
        <translation>写入程序失败：%1</translation>
    </message>
    <message>
        <source>DXF Convert Success, File Path：%1  Rows：%2</source>
        <translation>DXF 转换成功，文件路径：%1  行数：%2</translation>
    </message>
    <message>
        <source>DXF block %1 refers to itself</source>
        <translation>DXF 块 %1 引用了自身</translation>
    </message>
    <message>
        <source>DXF block references nested deeper than %1 levels (block %2)</source>
        <translation>DXF 块引用嵌套超过 %1 层（块 %2）</translation>
    </message>
    <message>
        <source>DXF block references expand to more than %1 objects (block %2)</source>
        <translation>DXF 块引用展开后超过 %1 个对象（块 %2）</translation>
    </message>
    <message>
        <source>byte %1</source>
        <translation>第 %1 字节</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>第 %1 行</translation>
    </message>
    <message>
        <source>%1: the value of group code %2 is %3 bytes long</source>
        <translation>%1：组码 %2 的值长 %3 字节</translation>
    </message>
    <message>
        <source>the reading was stopped</source>
        <translation>读取已停止</translation>
    </message>
    <message>
        <source>not a DXF drawing: %1</source>
        <translation>不是 DXF 图形：%1</translation>
    </message>
    <message>
        <source>not a DXF drawing: the file holds no group</source>
        <translation>不是 DXF 图形：文件中没有组</translation>
    </message>
    <message>
        <source>not a DXF drawing: it does not begin with a SECTION (%1)</source>
        <translation>不是 DXF 图形：文件不以 SECTION 开头（%1）</translation>
    </message>
    <message>
        <source>%1: LWPOLYLINE bulge (group 42) before its first vertex</source>
        <translation>%1：LWPOLYLINE 的凸度（组 42）出现在第一个顶点之前</translation>
    </message>
    <message>
        <source>%1: %2 holds more than %3 points</source>
        <translation>%1：%2 含有超过 %3 个点</translation>
    </message>
    <message>
        <source>knots</source>
        <translation>节点</translation>
    </message>
    <message>
        <source>control points</source>
        <translation>控制点</translation>
    </message>
    <message>
        <source>fit points</source>
        <translation>拟合点</translation>
    </message>
    <message>
        <source>vertices</source>
        <translation>顶点</translation>
    </message>
    <message>
        <source>%1: %2 declares %3 %4 (group %5) but holds %6</source>
        <translation>%1：%2 声明了 %3 个%4（组 %5），但实际有 %6 个</translation>
    </message>
    <message>
        <source>not enough memory to read the drawing</source>
        <translation>内存不足，无法读取图形</translation>
    </message>
    <message>
        <source>the drawing cannot be read: %1</source>
        <translation>无法读取图形：%1</translation>
    </message>
    <message>
        <source>the drawing cannot be read</source>
        <translation>无法读取图形</translation>
    </message>
    <message>
        <source>the reader library failed: %1</source>
        <translation>读取库出错：%1</translation>
    </message>
    <message>
        <source>the reader library failed</source>
        <translation>读取库出错</translation>
    </message>
    <message>
        <source>The clipboard holds no program rows (line %1 is not a row: a function and up to five fields separated by tabs)</source>
        <translation>剪贴板中没有程序行（第 %1 行不是程序行：应为一个功能和最多五个以制表符分隔的字段）</translation>
    </message>
    <message>
        <source>Line %1 of the clipboard names no function: &quot;%2&quot;</source>
        <translation>剪贴板第 %1 行没有指明功能：“%2”</translation>
    </message>
    <message>
        <source>Line %1 of the clipboard holds &quot;;&quot;, which a program cannot store</source>
        <translation>剪贴板第 %1 行含有“;”，程序无法保存该字符</translation>
    </message>
    <message>
        <source>Func</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Para1</source>
        <translation>参数1</translation>
    </message>
    <message>
        <source>Para2</source>
        <translation>参数2</translation>
    </message>
    <message>
        <source>Para3</source>
        <translation>参数3</translation>
    </message>
    <message>
        <source>Para4</source>
        <translation>参数4</translation>
    </message>
    <message>
        <source>Remarks</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Export Job History</source>
        <translation>导出作业历史</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>Cancel Export</source>
        <translation>取消导出</translation>
    </message>
    <message>
        <source>Exporting: %1 runs written</source>
        <translation>正在导出：已写入 %1 条运行记录</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>导出 CSV…</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>导出 CSV</translation>
    </message>
    <message>
        <source>Job history exported to %1</source>
        <translation>作业历史已导出到 %1</translation>
    </message>
    <message>
        <source>Job history not exported: %1</source>
        <translation>作业历史未导出：%1</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>已完成</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>已中断</translation>
    </message>
    <message>
        <source>The job history %1 cannot be opened: %2</source>
        <translation>无法打开作业历史 %1：%2</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>无法创建其文件夹</translation>
    </message>
    <message>
        <source>The workstation ended while the run was open</source>
        <translation>运行未结束时工作站已退出</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>导出已取消</translation>
    </message>
    <message>
        <source>Row %1: axis %2 meets its positive soft limit at %3</source>
        <translation>第 %1 行：%2 轴在 %3 处到达正软限位</translation>
    </message>
    <message>
        <source>Row %1: axis %2 meets its negative soft limit at %3</source>
        <translation>第 %1 行：%2 轴在 %3 处到达负软限位</translation>
    </message>
    <message>
        <source>After row %1 the run leaves the preview&apos;s path at X %2 Y %3 Z %4, by up to %5</source>
        <translation>第 %1 行之后运行在 X %2 Y %3 Z %4 处偏离预览路径，最大偏差 %5</translation>
    </message>
    <message>
        <source>The program did not end within %1 s of simulated time</source>
        <translation>程序在 %1 秒模拟时间内未结束</translation>
    </message>
    <message>
        <source>Row %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>Para%1 is not a finite number</source>
        <translation>参数%1 不是有限数值</translation>
    </message>
    <message>
        <source>the speed in force is %1: the move does nothing</source>
        <translation>当前速度为 %1：该运动不执行</translation>
    </message>
    <message>
        <source>Para1-Para3 name no axis</source>
        <translation>参数1-参数3 未指定任何轴</translation>
    </message>
    <message>
        <source>arc plane %1 is not 3 (XY), 5 (XZ) or 6 (YZ)</source>
        <translation>圆弧平面 %1 不是 3 (XY)、5 (XZ) 或 6 (YZ)</translation>
    </message>
    <message>
        <source>axis mask %1 names no axis</source>
        <translation>轴掩码 %1 未指定任何轴</translation>
    </message>
    <message>
        <source>axis mask %1 does not name two axes (3, 5 or 6)</source>
        <translation>轴掩码 %1 不是两个轴 (3、5 或 6)</translation>
    </message>
    <message>
        <source>the arc plane in force, %1, is not 3, 5 or 6: the arc does nothing</source>
        <translation>当前圆弧平面 %1 不是 3、5 或 6：该圆弧不执行</translation>
    </message>
    <message>
        <source>a sleep of %1 ms does not wait</source>
        <translation>%1 毫秒的延时不会等待</translation>
    </message>
    <message>
        <source>jumps to row %1, outside the program: the program ends here</source>
        <translation>跳转到第 %1 行，超出程序范围：程序在此结束</translation>
    </message>
    <message>
        <source>the cycle&apos;s first row %1 does not lie before it</source>
        <translation>循环的起始行 %1 不在其之前</translation>
    </message>
    <message>
        <source>a cycle count of %1 runs its rows once</source>
        <translation>循环次数 %1 只执行一遍</translation>
    </message>
    <message>
        <source>input %1 is not 0-3</source>
        <translation>输入 %1 不在 0-3 之间</translation>
    </message>
    <message>
        <source>output %1 is not 0-3</source>
        <translation>输出 %1 不在 0-3 之间</translation>
    </message>
    <message>
        <source>needs an extension module: the controller does nothing here</source>
        <translation>需要扩展模块：控制器在此不执行任何操作</translation>
    </message>
    <message>
        <source>function code 0x%1 is not one the controller runs</source>
        <translation>功能码 0x%1 不是控制器可执行的功能</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>正在启动</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>The controller did not start the program</source>
        <translation>控制器未启动该程序</translation>
    </message>
    <message>
        <source>Axis %1 stood at its positive soft limit</source>
        <translation>%1 轴停在正软限位</translation>
    </message>
    <message>
        <source>Axis %1 stood at its negative soft limit</source>
        <translation>%1 轴停在负软限位</translation>
    </message>
    <message>
        <source>Stopped by the operator</source>
        <translation>由操作员停止</translation>
    </message>
    <message>
        <source>The program ended before the end of its path</source>
        <translation>程序在路径结束前已停止</translation>
    </message>
    <message>
        <source>Row %1 is not a row of the program</source>
        <translation>第 %1 行不是程序中的行</translation>
    </message>
    <message>
        <source>The program never reaches row %1: row %2 ends it, loops for ever or jumps past it</source>
        <translation>程序永远不会到达第 %1 行：第 %2 行结束程序、无限循环或跳过该行</translation>
    </message>
    <message>
        <source>Row %1 goes back to row %2, before row %3: start from row %2 or before</source>
        <translation>第 %1 行跳回第 %2 行，在第 %3 行之前：请从第 %2 行或更早开始</translation>
    </message>
    <message>
        <source>restart from row %1</source>
        <translation>从第 %1 行重新开始</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>校验和</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>控制器</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>开始时间</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>结束时间</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Stop Reason</source>
        <translation>停止原因</translation>
    </message>
    <message>
        <source>Rows Reached</source>
        <translation>到达行</translation>
    </message>
    <message>
        <source>The connection to the controller was closed</source>
        <translation>与控制器的连接已关闭</translation>
    </message>
    <message>
        <source>The workstation stopped watching the run</source>
        <translation>工作站已停止监视该运行</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>运行记录：%1</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>DXF cutting options</source>
        <translation>DXF 切割选项</translation>
    </message>
    <message>
        <source>%1
Write the program as %2 instead?</source>
        <translation>%1
改为将程序写为 %2？</translation>
    </message>
    <message>
        <source>%1
Write the program all the same?</source>
        <translation>%1
仍然写入程序？</translation>
    </message>
    <message>
        <source>Contours that vanish under the kerf offset, not cut: %1</source>
        <translation>切缝偏移后消失的轮廓，未切割：%1</translation>
    </message>
    <message>
        <source>Leads with no room on the scrap side left out: %1</source>
        <translation>废料侧没有空间而省略的引线：%1</translation>
    </message>
    <message>
        <source>done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>the connection could not be started, or nothing was open</source>
        <translation>无法启动连接，或没有打开的连接</translation>
    </message>
    <message>
        <source>the controller is not connected under this id</source>
        <translation>此编号下没有连接控制器</translation>
    </message>
    <message>
        <source>the connection could not be set up</source>
        <translation>无法建立连接</translation>
    </message>
    <message>
        <source>already connected, or the controller did not answer the connection</source>
        <translation>已经连接，或控制器没有应答连接</translation>
    </message>
    <message>
        <source>not sent: the link to the controller is down</source>
        <translation>未发送：与控制器的连接已断开</translation>
    </message>
    <message>
        <source>no complete reply from the controller</source>
        <translation>控制器没有完整应答</translation>
    </message>
    <message>
        <source>the controller answered another command</source>
        <translation>控制器应答了另一条命令</translation>
    </message>
    <message>
        <source>a value the request needs is missing</source>
        <translation>缺少请求所需的值</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>无法读取文件</translation>
    </message>
    <message>
        <source>the RS-485 data is too long</source>
        <translation>RS-485 数据过长</translation>
    </message>
    <message>
        <source>a value does not fit the request</source>
        <translation>数值超出请求所能容纳的范围</translation>
    </message>
    <message>
        <source>not supported by this controller</source>
        <translation>此控制器不支持</translation>
    </message>
    <message>
        <source>busy: a transfer holds the connection</source>
        <translation>忙：传输正在占用连接</translation>
    </message>
    <message>
        <source>refused: nothing accepts connections on this port of the address</source>
        <translation>被拒绝：该地址的此端口上没有程序接受连接</translation>
    </message>
    <message>
        <source>timed out: the controller did not answer</source>
        <translation>超时：控制器没有应答</translation>
    </message>
    <message>
        <source>system error: %1</source>
        <translation>系统错误：%1</translation>
    </message>
    <message>
        <source>unknown result</source>
        <translation>未知结果</translation>
    </message>
    <message>
        <source>Jog</source>
        <translation>点动</translation>
    </message>
    <message>
        <source>2Line Inter</source>
        <translation>两轴直线插补</translation>
    </message>
    <message>
        <source>3Line Inter</source>
        <translation>三轴直线插补</translation>
    </message>
    <message>
        <source>2Arc Inter</source>
        <translation>两轴圆弧插补</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Para Read</source>
        <translation>参数读取</translation>
    </message>
    <message>
        <source>Para Set</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>Version Read</source>
        <translation>版本读取</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Program Stop</source>
        <translation>程序停止</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>All Stop</source>
        <translation>全部停止</translation>
    </message>
    <message>
        <source>Controller: %1 %2 Fail: %3</source>
        <translation>控制器：%1 %2失败：%3</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Controller: %1 %2 Not Sent, Check: %3</source>
        <translation>控制器：%1 %2 未发送，请检查：%3</translation>
    </message>
    <message>
        <source>%1 Tar Pos:</source>
        <translation>%1 目标位置:</translation>
    </message>
    <message>
        <source>%1: empty or longer than %2 characters</source>
        <translation>%1：为空或超过 %2 个字符</translation>
    </message>
    <message>
        <source>Controller: %1 Para Error, Can&apos;t Download: %2</source>
        <translation>控制器：%1 参数错误，无法下载：%2</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Stale: last record %1</source>
        <translation>数据过期：最后记录于 %1</translation>
    </message>
    <message>
        <source>No record yet</source>
        <translation>尚无记录</translation>
    </message>
    <message>
        <source>%1 program file(s) open when a controller&apos;s view is open: %2</source>
        <translation>%1 个程序文件将在打开控制器视图后打开：%2</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>已取消</translation>
    </message>
    <message>
        <source>Delete Program</source>
        <translation>删除程序</translation>
    </message>
    <message>
        <source>Delete program %1 from the controller?</source>
        <translation>从控制器删除程序 %1？</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>正在读取 %1</translation>
    </message>
    <message>
        <source>Open Cancelled, File Path：%1</source>
        <translation>打开已取消，文件路径：%1</translation>
    </message>
    <message>
        <source>Program %1 is still being read or written; try again when it is done</source>
        <translation>程序 %1 正在读取或写入，完成后再试</translation>
    </message>
    <message>
        <source>Writing %1</source>
        <translation>正在写入 %1</translation>
    </message>
    <message>
        <source>Save Cancelled, File Path：%1</source>
        <translation>保存已取消，文件路径：%1</translation>
    </message>
    <message>
        <source>Download Refused: program %1 has %2 values the functions cannot take</source>
        <translation>拒绝下载：程序 %1 有 %2 个功能无法接受的参数值</translation>
    </message>
    <message>
        <source>Download Cancelled</source>
        <translation>下载已取消</translation>
    </message>
    <message>
        <source>Program %1 is on the controller (its program list read after the download holds it)</source>
        <translation>程序 %1 在控制器上（下载后读取的程序列表中有它）</translation>
    </message>
    <message>
        <source>Program %1 is not on the controller (its program list read after the download)</source>
        <translation>程序 %1 不在控制器上（依据下载后读取的程序列表）</translation>
    </message>
    <message>
        <source>No Stored Program Chosen, Nothing Started</source>
        <translation>未选择已存储的程序，未启动任何程序</translation>
    </message>
    <message>
        <source>No stored program chosen</source>
        <translation>未选择已存储的程序</translation>
    </message>
    <message>
        <source>Start %1</source>
        <translation>启动 %1</translation>
    </message>
    <message>
        <source>Delete %1 from the controller</source>
        <translation>从控制器删除 %1</translation>
    </message>
    <message>
        <source>Start and Del act on %1</source>
        <translation>启动和删除作用于 %1</translation>
    </message>
    <message>
        <source>Path preview</source>
        <translation>路径预览</translation>
    </message>
    <message>
        <source>Wheel: zoom; drag: move; double-click: whole path; click: select the row</source>
        <translation>滚轮：缩放；拖动：移动；双击：显示整条路径；单击：选中该行</translation>
    </message>
    <message>
        <source>Unreadable rows (red x): %1</source>
        <translation>无法读取的行（红色 x）：%1</translation>
    </message>
    <message>
        <source>Download Fail: %1</source>
        <translation>下载失败：%1</translation>
    </message>
    <message>
        <source>Start Fail: %1</source>
        <translation>启动失败：%1</translation>
    </message>
    <message>
        <source>Stop Fail: %1</source>
        <translation>停止失败：%1</translation>
    </message>
    <message>
        <source>Delete Fail: %1</source>
        <translation>删除失败：%1</translation>
    </message>
    <message>
        <source>Program %1 is still being compiled; try again when it is done</source>
        <translation>程序 %1 仍在编译中，完成后再试</translation>
    </message>
    <message>
        <source>Compiling %1</source>
        <translation>正在编译 %1</translation>
    </message>
    <message>
        <source>Program %1 has %2 rows, more than one stored program holds: it is compiled into %3 parts that run one after the other (%4 to %5)</source>
        <translation>程序 %1 有 %2 行，超过一个存储程序的容量：已编译为 %3 个依次运行的部分（%4 至 %5）</translation>
    </message>
    <message>
        <source>Part %1 begins at row %2 with no lift before it: the machine stands still there, the tool where it works, until the part starts</source>
        <translation>第 %1 部分从第 %2 行开始，之前没有抬刀：机床在此停住，刀具停在加工位置，直到该部分启动</translation>
    </message>
    <message>
        <source>Program %1 runs in %2 parts: Download stores the first two, the others follow while it runs</source>
        <translation>程序 %1 分 %2 部分运行：下载存储前两部分，其余部分在运行时跟进</translation>
    </message>
    <message>
        <source>Program %1 is being downloaded in %2 parts: wait for it, or Stop</source>
        <translation>程序 %1 正在分 %2 部分下载：请等待，或停止</translation>
    </message>
    <message>
        <source>Part %1 of %2 of program %3 is running: Stop ends it</source>
        <translation>程序 %3 的第 %1 部分（共 %2 部分）正在运行：停止可结束它</translation>
    </message>
    <message>
        <source>Program %1 changed after its parts were downloaded: Download it again before Start</source>
        <translation>程序 %1 在其各部分下载后已更改：启动前请重新下载</translation>
    </message>
    <message>
        <source>Program %1 runs in %2 parts and they are not all on the controller: Download it again before Start</source>
        <translation>程序 %1 分 %2 部分运行，但并非全部都在控制器上：启动前请重新下载</translation>
    </message>
    <message>
        <source>Program %1 runs in %2 parts: Download stores them, then Start runs them</source>
        <translation>程序 %1 分 %2 部分运行：先下载存储，再启动运行</translation>
    </message>
    <message>
        <source>Row %1 (Ex Input Jump) jumps to a row the extension module names: a program of more than %2 rows runs in parts and cannot carry it</source>
        <translation>第 %1 行（Ex Input Jump）跳转到扩展模块指定的行：超过 %2 行的程序分部分运行，无法包含它</translation>
    </message>
    <message>
        <source>The settings in force at row %1 take %2 rows: no room is left in a part of %3 rows</source>
        <translation>第 %1 行生效的设置占 %2 行：%3 行的部分中已没有空间</translation>
    </message>
    <message>
        <source>Row %1 (%2) goes to row %3, more than %4 rows away: a program in parts keeps jumps and loops within one part</source>
        <translation>第 %1 行（%2）转到第 %3 行，相距超过 %4 行：分部分运行的程序要求跳转和循环位于同一部分内</translation>
    </message>
    <message>
        <source>Row %1 (%2) ends the program in part %3 of %4, and the next part would start after it: a program in parts may end only in its last part</source>
        <translation>第 %1 行（%2）在第 %3 部分（共 %4 部分）结束程序，而下一部分会在其后启动：分部分运行的程序只能在最后一部分结束</translation>
    </message>
    <message>
        <source>Part name %1 is too long for the controller: %2 bytes in UTF-8, at most %3</source>
        <translation>部分名称 %1 对控制器来说过长：UTF-8 编码 %2 字节，最多 %3 字节</translation>
    </message>
    <message>
        <source>Working out the path: %1%</source>
        <translation>正在计算路径：%1%</translation>
    </message>
    <message>
        <source>Job</source>
        <translation>作业</translation>
    </message>
    <message>
        <source>TimeLeft</source>
        <translation>剩余时间</translation>
    </message>
    <message>
        <source>no download of these rows to this controller is known</source>
        <translation>未知这些行曾下载到此控制器</translation>
    </message>
    <message>
        <source>the compiled rows differ from the ones downloaded to this controller</source>
        <translation>编译后的行与下载到此控制器的不同</translation>
    </message>
    <message>
        <source>%1 rows: more than one compiled program holds (65,536); it will be compiled in parts</source>
        <translation>%1 行：超过一个编译程序可容纳的行数（65,536）；将分段编译</translation>
    </message>
    <message>
        <source>The program would leave the machine&apos;s soft limits (X %1 to %2, Y %3 to %4; its moves reach X %5 to %6, Y %7 to %8)</source>
        <translation>程序将超出机床软限位（X %1 至 %2，Y %3 至 %4；其运动范围 X %5 至 %6，Y %7 至 %8）</translation>
    </message>
    <message>
        <source>Nothing written: %1</source>
        <translation>未写入任何内容：%1</translation>
    </message>
    <message>
        <source>Compile Refused: program %1 has %2 values the functions cannot take; nothing compiled</source>
        <translation>拒绝编译：程序 %1 有 %2 个功能无法接受的参数值；未编译任何内容</translation>
    </message>
    <message>
        <source>Removed what an earlier compile of %1 left, so that Download cannot send it: %2</source>
        <translation>已删除 %1 先前编译留下的文件，下载不会再发送它们：%2</translation>
    </message>
    <message>
        <source>Program %1 has changes that are not saved: compiled as shown, its file %2 is as it was saved</source>
        <translation>程序 %1 有未保存的修改：已按表格所示编译，其文件 %2 仍为上次保存的内容</translation>
    </message>
    <message>
        <source>%1 (part %2 of %3)</source>
        <translation>%1（%3 的第 %2 部分）</translation>
    </message>
    <message>
        <source>Choose a stored program</source>
        <translation>选择已存储的程序</translation>
    </message>
    <message>
        <source>The job history cannot be read now: %1</source>
        <translation>暂时无法读取作业历史：%1</translation>
    </message>
    <message>
        <source>This run is not being recorded: %1. It is kept and written once the job history takes it.</source>
        <translation>本次运行未被记录：%1。记录已保留，待作业历史可写入时写入。</translation>
    </message>
    <message>
        <source>This run is recorded in the job history now.</source>
        <translation>本次运行现已记录到作业历史中。</translation>
    </message>
    <message>
        <source>the job history file is locked by another program</source>
        <translation>作业历史文件被其他程序锁定</translation>
    </message>
    <message>
        <source>the job history file cannot be written</source>
        <translation>作业历史文件无法写入</translation>
    </message>
    <message>
        <source>the disk of the job history is full</source>
        <translation>作业历史所在磁盘已满</translation>
    </message>
    <message>
        <source>the job history file does not take the record (%1)</source>
        <translation>作业历史文件不接受该记录（%1）</translation>
    </message>
    <message>
        <source>the job history cannot be written (%1)</source>
        <translation>无法写入作业历史（%1）</translation>
    </message>
    <message>
        <source>its &quot;%1&quot; is a %2, not a table</source>
        <translation>其中的“%1”是 %2，不是表</translation>
    </message>
    <message>
        <source>it holds other tables and no job history</source>
        <translation>其中含有其他表，没有作业历史</translation>
    </message>
    <message>
        <source>its table &quot;%1&quot; has no column &quot;%2&quot;</source>
        <translation>其表“%1”没有列“%2”</translation>
    </message>
    <message>
        <source>the file is no job history any more: %1</source>
        <translation>该文件已不再是作业历史：%1</translation>
    </message>
    <message>
        <source>No open run %1 in the job history</source>
        <translation>作业历史中没有未结束的运行 %1</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>机床</translation>
    </message>
    <message>
        <source>row %1 travels at Z %2, above the travel height Z %3 (%4)</source>
        <translation>第 %1 行在 Z %2 空移，高于空移高度 Z %3（%4）</translation>
    </message>
    <message>
        <source>row %1 moves Z from %2 to %3 before a travel: down, where %4</source>
        <translation>第 %1 行在空移前把 Z 从 %2 移到 %3：这是向下，因为 %4</translation>
    </message>
    <message>
        <source>the travel and work heights must be numbers</source>
        <translation>空移高度和加工高度必须是数字</translation>
    </message>
    <message>
        <source>with +Z up the travel height (Z %1) must be above the work height (Z %2)</source>
        <translation>+Z 向上时空移高度 (Z %1) 必须高于加工高度 (Z %2)</translation>
    </message>
    <message>
        <source>with +Z down the travel height (Z %1) must be below the work height (Z %2)</source>
        <translation>+Z 向下时空移高度 (Z %1) 必须小于加工高度 (Z %2)</translation>
    </message>
    <message>
        <source>+Z is up</source>
        <translation>+Z 向上</translation>
    </message>
    <message>
        <source>+Z is down</source>
        <translation>+Z 向下</translation>
    </message>
    <message>
        <source>%1 values the functions cannot take (the first: row %2, Para%3: %4); nothing compiled</source>
        <translation>%1 个功能无法接受的数值（第一个：第 %2 行，参数%3：%4）；未编译</translation>
    </message>
</context>
<context>
    <name>RehearsalPanel</name>
    <message>
        <source>Rehearse</source>
        <translation>演练</translation>
    </message>
    <message>
        <source>Runs the compiled program on a simulated controller at the speed factor beside it; nothing is sent to the machine</source>
        <translation>按旁边的速度倍数在模拟控制器上运行已编译的程序；不向机器发送任何内容</translation>
    </message>
    <message>
        <source>Rehearsal speed, times real time</source>
        <translation>演练速度（实际时间的倍数）</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Compile the program before rehearsing it</source>
        <translation>请先编译程序再演练</translation>
    </message>
    <message>
        <source>Rehearsing %1 at %2× (nothing is sent to the machine)</source>
        <translation>正在以 %2× 演练 %1（不向机器发送任何内容）</translation>
    </message>
    <message>
        <source>Rehearsal of %1 ended: run time %2 (estimated %3), %4 finding(s)</source>
        <translation>%1 演练结束：运行时间 %2（估计 %3），发现 %4 项问题</translation>
    </message>
    <message>
        <source>Rehearsal of %1 cancelled</source>
        <translation>%1 演练已取消</translation>
    </message>
    <message>
        <source>Rehearsal of %1 stopped: the program did not end in time</source>
        <translation>%1 演练已停止：程序未在限定时间内结束</translation>
    </message>
    <message>
        <source>Rehearsal of %1 could not run: %2</source>
        <translation>%1 演练无法运行：%2</translation>
    </message>
</context>
<context>
    <name>ServerSettingsDialog</name>
    <message>
        <source>Server Settings</source>
        <translation>服务器设置</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>地址:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口:</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>用户:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码:</translation>
    </message>
    <message>
        <source>color:rgb(200, 0, 0);</source>
        <translation>color:rgb(200, 0, 0);</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>User too long: at most %1 bytes</source>
        <translation>用户名过长：最多 %1 字节</translation>
    </message>
    <message>
        <source>Password too long: at most %1 bytes</source>
        <translation>密码过长：最多 %1 字节</translation>
    </message>
</context>
<context>
    <name>StartFromRowAction</name>
    <message>
        <source>Start From Row</source>
        <translation>从行开始</translation>
    </message>
    <message>
        <source>Write %1 to take the program up again at row %2 (%3 rows of way back: lift to Z %4, travel, plunge)? The original file is not changed.</source>
        <translation>写入 %1 以从第 %2 行继续程序（返回路径 %3 行：抬到 Z %4、移动、下刀）？原文件不会改变。</translation>
    </message>
    <message>
        <source>Save and compile the program before starting it from a row</source>
        <translation>请先保存并编译程序，再从某行开始</translation>
    </message>
    <message>
        <source>Choose the row to start from in the table</source>
        <translation>请在表格中选择开始的行</translation>
    </message>
    <message>
        <source>Cannot start %1 from row %2: %3</source>
        <translation>无法从第 %2 行开始 %1：%3</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>%1 written and compiled: it takes %2 up again at row %3; download and start it from its tab</source>
        <translation>%1 已写入并编译：它从第 %3 行继续 %2；请在其标签页中下载并启动</translation>
    </message>
    <message>
        <source>%1 was not started: the controller does not list it after the download</source>
        <translation>%1 未启动：下载后控制器的程序列表中没有它</translation>
    </message>
    <message>
        <source>Builds a program that takes the job up again at the current row: the settings in force, a lift, a travel and a plunge, then the rest of the rows; once confirmed it is downloaded and started</source>
        <translation>生成一个从当前行继续作业的程序：当时有效的设置、抬刀、移动和下刀，然后是其余各行；确认后即下载并启动</translation>
    </message>
    <message>
        <source>Take the program up again at row %1? %2 is written next to it (the original file is not changed), downloaded to the controller and started: the tool lifts to Z %3, travels to the row&apos;s start and plunges (%4 rows of way back, dashed violet in the preview).</source>
        <translation>从第 %1 行继续执行程序？%2 将写在原程序旁（原文件不变），下载到控制器并启动：刀具抬到 Z %3，移动到该行的起点后下刀（返回路径 %4 行，预览中以紫色虚线显示）。</translation>
    </message>
    <message>
        <source>%1 is still being downloaded and started; cancel it first</source>
        <translation>%1 仍在下载和启动中；请先取消</translation>
    </message>
    <message>
        <source>%1 was not started: the controller is not connected</source>
        <translation>%1 未启动：控制器未连接</translation>
    </message>
    <message>
        <source>%1 was not started: another transfer to the controller is under way</source>
        <translation>%1 未启动：另一个到控制器的传输正在进行</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Downloading %1 to take %2 up again at row %3</source>
        <translation>正在下载 %1，以便从第 %3 行继续 %2</translation>
    </message>
    <message>
        <source>%1 was not started: cancelled</source>
        <translation>%1 未启动：已取消</translation>
    </message>
    <message>
        <source>%1 was not started: a stop was asked for</source>
        <translation>%1 未启动：已请求停止</translation>
    </message>
    <message>
        <source>%1 was not started: the download was ended</source>
        <translation>%1 未启动：下载已中止</translation>
    </message>
    <message>
        <source>%1 was not started: its download failed</source>
        <translation>%1 未启动：下载失败</translation>
    </message>
    <message>
        <source>Waiting for the controller to list %1</source>
        <translation>等待控制器列出 %1</translation>
    </message>
    <message>
        <source>%1 was not started: its tab is no longer the current one or was changed; start it from its tab</source>
        <translation>%1 未启动：其标签页已不是当前页或已被修改；请从其标签页启动</translation>
    </message>
    <message>
        <source>%1 was not started: it cannot be chosen in the controller&apos;s program list</source>
        <translation>%1 未启动：无法在控制器的程序列表中选中它</translation>
    </message>
    <message>
        <source>%1 started: it takes %2 up again at row %3</source>
        <translation>%1 已启动：从第 %3 行继续 %2</translation>
    </message>
    <message>
        <source>The program&apos;s own moves disagree with the machine profile (%1, travel height Z %2): %3. Check the profile on the Machine page before you go on.</source>
        <translation>程序自身的运动与机床配置不一致（%1，空移高度 Z %2）：%3。继续之前请在机床页检查配置。</translation>
    </message>
    <message>
        <source>%1 was not started: the link to the controller was down after its download</source>
        <translation>%1 未启动：下载后与控制器的连接中断</translation>
    </message>
    <message>
        <source>%1 was not started: the link to the controller was down during its download</source>
        <translation>%1 未启动：下载期间与控制器的连接中断</translation>
    </message>
    <message>
        <source>%1 was not started: %2</source>
        <translation>%1 未启动：%2</translation>
    </message>
    <message>
        <source>the controller&apos;s state is not known</source>
        <translation>控制器状态未知</translation>
    </message>
    <message>
        <source>the controller is running a program or an axis is moving</source>
        <translation>控制器正在运行程序或有轴在运动</translation>
    </message>
    <message>
        <source>the axes have moved since the way back was confirmed (it starts from X %1 Y %2 Z %3)</source>
        <translation>确认返回路径后轴已移动（路径起点为 X %1 Y %2 Z %3）</translation>
    </message>
</context>
<context>
    <name>TRX7150View</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>X Pos:</source>
        <translation>X位置:</translation>
    </message>
    <message>
        <source>X Speed:</source>
        <translation>X速度:</translation>
    </message>
    <message>
        <source>X+</source>
        <translation>X+</translation>
    </message>
    <message>
        <source>X-</source>
        <translation>X-</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Y Pos:</source>
        <translation>Y位置:</translation>
    </message>
    <message>
        <source>Y Speed:</source>
        <translation>Y速度:</translation>
    </message>
    <message>
        <source>Y+</source>
        <translation>Y+</translation>
    </message>
    <message>
        <source>Y-</source>
        <translation>Y-</translation>
    </message>
    <message>
        <source>Z Pos:</source>
        <translation>Z位置:</translation>
    </message>
    <message>
        <source>Z Speed:</source>
        <translation>Z速度:</translation>
    </message>
    <message>
        <source>Z+</source>
        <translation>Z+</translation>
    </message>
    <message>
        <source>Z-</source>
        <translation>Z-</translation>
    </message>
    <message>
        <source>Tab 1</source>
        <translation>页 1</translation>
    </message>
    <message>
        <source>Tab 2</source>
        <translation>页 2</translation>
    </message>
    <message>
        <source>页</source>
        <translation>页</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>重新连接</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>All Stop</source>
        <translation>全部停止</translation>
    </message>
    <message>
        <source>Stops all three axes, any interpolation and a running program (Esc)</source>
        <translation>停止三个轴、所有插补和正在运行的程序（Esc）</translation>
    </message>
</context>
</TS>
