<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ConnectDevice</name>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>1,5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>设备:</translation>
    </message>
    <message>
        <source>TRX7150</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addr:</source>
        <translation>地址:</translation>
    </message>
    <message>
        <source>192.168.0.30</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口:</translation>
    </message>
    <message>
        <source>8088</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>color:rgb(200, 0, 0);</source>
        <translation type="unfinished"></translation>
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
</context>
<context>
    <name>DxfProcess</name>
    <message>
        <source>Open DXF Fail: %1</source>
        <translation>打开DXF失败：%1</translation>
    </message>
    <message>
        <source>DXF objects with coordinates out of range not imported: %1</source>
        <translation>坐标超出范围的DXF对象未导入：%1</translation>
    </message>
    <message>
        <source>No point, line, arc or circle in DXF: %1</source>
        <translation>DXF中没有点、直线、圆弧或圆：%1</translation>
    </message>
    <message>
        <source>DXF entities not imported: %1</source>
        <translation>未导入的DXF实体：%1</translation>
    </message>
    <message>
        <source>Write Program Fail: %1</source>
        <translation>写入程序失败：%1</translation>
    </message>
    <message>
        <source>DXF Convert Success, File Path：%1  Rows：%2</source>
        <translation>DXF转换成功，文件路径：%1  行数：%2</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CloseConnect</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <source>Shift+X</source>
        <translation type="unfinished"></translation>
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
        <source>English</source>
        <translation>English</translation>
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
</context>
<context>
    <name>NewFile</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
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
        <source>Controller</source>
        <translation>控制器</translation>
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
        <translation type="unfinished"></translation>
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
        <source>Controller: %1 %2 Fail, Err Code：%3</source>
        <translation>控制器：%1 %2失败，错误码：%3</translation>
    </message>
    <message>
        <source>Controller: %1 Para Read Fail</source>
        <translation>控制器：%1 参数读取失败</translation>
    </message>
    <message>
        <source>Controller: %1 Para Read Success</source>
        <translation>控制器：%1 参数读取成功</translation>
    </message>
    <message>
        <source>Controller: %1 Para Error, Can&apos;t Download</source>
        <translation>控制器：%1 参数错误，无法下载</translation>
    </message>
    <message>
        <source>Controller: %1 Para Set Fail</source>
        <translation>控制器：%1 参数设置失败</translation>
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
        <source>Controller: %1 Update Fail, Err Code：%2</source>
        <translation>控制器：%1 升级失败，错误码：%2</translation>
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
        <translation type="unfinished"></translation>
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
    <name>TRX7150View</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y-</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tab 1</source>
        <translation>页 1</translation>
    </message>
    <message>
        <source>X Tar Pos:</source>
        <translation>X目标位置:</translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Tar Speed:</source>
        <translation>X目标速度:</translation>
    </message>
    <message>
        <source>20</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Tar Acc:</source>
        <translation>X加速度:</translation>
    </message>
    <message>
        <source>200</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Tar Dec:</source>
        <translation>X减速度:</translation>
    </message>
    <message>
        <source>Abs</source>
        <translation>绝对</translation>
    </message>
    <message>
        <source>Rel</source>
        <translation>相对</translation>
    </message>
    <message>
        <source>X Home Speed:</source>
        <translation>X回零速度:</translation>
    </message>
    <message>
        <source>50</source>
        <translation type="unfinished"></translation>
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
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Home Fall:</source>
        <translation>X回零退距:</translation>
    </message>
    <message>
        <source>5</source>
        <translation type="unfinished"></translation>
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
    <message>
        <source>Tab 2</source>
        <translation>页 2</translation>
    </message>
    <message>
        <source>2Line Inter</source>
        <translation>两轴直线插补</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>速度:</translation>
    </message>
    <message>
        <source>10</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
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
    <message>
        <source>页</source>
        <translation>页</translation>
    </message>
    <message>
        <source>Local IO:</source>
        <translation>本地IO:</translation>
    </message>
    <message>
        <source>IN0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IN1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IN2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IN3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OUT0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OUT1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OUT2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OUT3</source>
        <translation type="unfinished"></translation>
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
</TS>
