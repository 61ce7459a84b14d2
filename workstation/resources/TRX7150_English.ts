<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ConnectDevice</name>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>1,5</source>
        <translation>1,5</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>TRX7150</source>
        <translation>TRX7150</translation>
    </message>
    <message>
        <source>Addr:</source>
        <translation>Addr:</translation>
    </message>
    <message>
        <source>192.168.0.30</source>
        <translation>192.168.0.30</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>8088</source>
        <translation>8088</translation>
    </message>
    <message>
        <source>color:rgb(200, 0, 0);</source>
        <translation>color:rgb(200, 0, 0);</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Address too long: at most %1 characters</source>
        <translation>Address too long: at most %1 characters</translation>
    </message>
</context>
<context>
    <name>DxfProcess</name>
    <message>
        <source>Open DXF Fail: %1</source>
        <translation>Open DXF Fail: %1</translation>
    </message>
    <message>
        <source>DXF objects with coordinates out of range not imported: %1</source>
        <translation>DXF objects with coordinates out of range not imported: %1</translation>
    </message>
    <message>
        <source>No point, line, arc or circle in DXF: %1</source>
        <translation>No point, line, arc or circle in DXF: %1</translation>
    </message>
    <message>
        <source>DXF entities not imported: %1</source>
        <translation>DXF entities not imported: %1</translation>
    </message>
    <message>
        <source>Write Program Fail: %1</source>
        <translation>Write Program Fail: %1</translation>
    </message>
    <message>
        <source>DXF Convert Success, File Path：%1  Rows：%2</source>
        <translation>DXF Convert Success, File Path：%1  Rows：%2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>MainWindow</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Windows</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Shift+C</source>
        <translation>Shift+C</translation>
    </message>
    <message>
        <source>CloseConnect</source>
        <translation>CloseConnect</translation>
    </message>
    <message>
        <source>Shift+X</source>
        <translation>Shift+X</translation>
    </message>
    <message>
        <source>DeviceList</source>
        <translation>DeviceList</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Halvern Korvane-Controller</source>
        <translation>Halvern Korvane-Controller</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>3Axis-Controller</source>
        <translation>3Axis-Controller</translation>
    </message>
</context>
<context>
    <name>NewFile</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>FileName:</source>
        <translation>FileName:</translation>
    </message>
    <message>
        <source>Comfirm</source>
        <translation>Comfirm</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Device Operater Opened</source>
        <translation>Device Operater Opened</translation>
    </message>
    <message>
        <source>Open TRX7150-%1Device Operater</source>
        <translation>Open TRX7150-%1Device Operater</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>Connect Controller Failed：%1</source>
        <translation>Connect Controller Failed：%1</translation>
    </message>
    <message>
        <source>Connect Success, Code：%1 Controller-IP：%2  Port：%3</source>
        <translation>Connect Success, Code：%1 Controller-IP：%2  Port：%3</translation>
    </message>
    <message>
        <source>Close Success</source>
        <translation>Close Success</translation>
    </message>
    <message>
        <source>Log in Server Failed</source>
        <translation>Log in Server Failed</translation>
    </message>
    <message>
        <source>Log in Server Success</source>
        <translation>Log in Server Success</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>LinkStatus</source>
        <translation>LinkStatus</translation>
    </message>
    <message>
        <source>DeviceStatus</source>
        <translation>DeviceStatus</translation>
    </message>
    <message>
        <source>XStatus</source>
        <translation>XStatus</translation>
    </message>
    <message>
        <source>YStatus</source>
        <translation>YStatus</translation>
    </message>
    <message>
        <source>ZStatus</source>
        <translation>ZStatus</translation>
    </message>
    <message>
        <source>XHome</source>
        <translation>XHome</translation>
    </message>
    <message>
        <source>YHome</source>
        <translation>YHome</translation>
    </message>
    <message>
        <source>ZHome</source>
        <translation>ZHome</translation>
    </message>
    <message>
        <source>XLimit</source>
        <translation>XLimit</translation>
    </message>
    <message>
        <source>YLimit</source>
        <translation>YLimit</translation>
    </message>
    <message>
        <source>ZLimit</source>
        <translation>ZLimit</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Unkown</source>
        <translation>Unkown</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Home Done</source>
        <translation>Home Done</translation>
    </message>
    <message>
        <source>No Home</source>
        <translation>No Home</translation>
    </message>
    <message>
        <source>Home Overtime</source>
        <translation>Home Overtime</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>No Limit</translation>
    </message>
    <message>
        <source>Limit +&amp;- Trigger</source>
        <translation>Limit +&amp;- Trigger</translation>
    </message>
    <message>
        <source>Limit- Trigger</source>
        <translation>Limit- Trigger</translation>
    </message>
    <message>
        <source>Limit+ Trigger</source>
        <translation>Limit+ Trigger</translation>
    </message>
    <message>
        <source>Limit+ No Trigger</source>
        <translation>Limit+ No Trigger</translation>
    </message>
    <message>
        <source>Limit- No Trigger</source>
        <translation>Limit- No Trigger</translation>
    </message>
    <message>
        <source>Single-JOG</source>
        <translation>Single-JOG</translation>
    </message>
    <message>
        <source>Interply</source>
        <translation>Interply</translation>
    </message>
    <message>
        <source>IO&amp;EXIO</source>
        <translation>IO&amp;EXIO</translation>
    </message>
    <message>
        <source>Para</source>
        <translation>Para</translation>
    </message>
    <message>
        <source>RealtimeCurve</source>
        <translation>RealtimeCurve</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>SpeedCurve</source>
        <translation>SpeedCurve</translation>
    </message>
    <message>
        <source>PosCurve</source>
        <translation>PosCurve</translation>
    </message>
    <message>
        <source>X Y ZSpeed Curve</source>
        <translation>X Y ZSpeed Curve</translation>
    </message>
    <message>
        <source>X Y ZPos Curve</source>
        <translation>X Y ZPos Curve</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Controller: %1 %2 Fail, Err Code：%3</source>
        <translation>Controller: %1 %2 Fail, Err Code：%3</translation>
    </message>
    <message>
        <source>Controller: %1 Para Read Fail</source>
        <translation>Controller: %1 Para Read Fail</translation>
    </message>
    <message>
        <source>Controller: %1 Para Read Success</source>
        <translation>Controller: %1 Para Read Success</translation>
    </message>
    <message>
        <source>Controller: %1 Para Error, Can&apos;t Download</source>
        <translation>Controller: %1 Para Error, Can&apos;t Download</translation>
    </message>
    <message>
        <source>Controller: %1 Para Set Fail</source>
        <translation>Controller: %1 Para Set Fail</translation>
    </message>
    <message>
        <source>Controller: %1 Para Set Success</source>
        <translation>Controller: %1 Para Set Success</translation>
    </message>
    <message>
        <source>Open Device Firm</source>
        <translation>Open Device Firm</translation>
    </message>
    <message>
        <source>Firm(*.bin)</source>
        <translation>Firm(*.bin)</translation>
    </message>
    <message>
        <source>Controller: %1 Start Download File</source>
        <translation>Controller: %1 Start Download File</translation>
    </message>
    <message>
        <source>Controller: %1 Update Fail, Err Code：%2</source>
        <translation>Controller: %1 Update Fail, Err Code：%2</translation>
    </message>
    <message>
        <source>Controller: %1 Update Success</source>
        <translation>Controller: %1 Update Success</translation>
    </message>
    <message>
        <source>打开dxf文件</source>
        <translation>Open DXF File</translation>
    </message>
    <message>
        <source>图形文件(*.dxf)</source>
        <translation>Drawing(*.dxf)</translation>
    </message>
    <message>
        <source>OpenDXF</source>
        <translation>OpenDXF</translation>
    </message>
    <message>
        <source>%1 already exists. Overwrite it?</source>
        <translation>%1 already exists. Overwrite it?</translation>
    </message>
    <message>
        <source>New File</source>
        <translation>New File</translation>
    </message>
</context>
<context>
    <name>ServerSettingsDialog</name>
    <message>
        <source>Server Settings</source>
        <translation>Server Settings</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>User:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>color:rgb(200, 0, 0);</source>
        <translation>color:rgb(200, 0, 0);</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>User too long: at most %1 bytes</source>
        <translation>User too long: at most %1 bytes</translation>
    </message>
    <message>
        <source>Password too long: at most %1 bytes</source>
        <translation>Password too long: at most %1 bytes</translation>
    </message>
</context>
<context>
    <name>TRX7150View</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>X Pos:</source>
        <translation>X Pos:</translation>
    </message>
    <message>
        <source>X Speed:</source>
        <translation>X Speed:</translation>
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
        <translation>Stop</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Y Pos:</source>
        <translation>Y Pos:</translation>
    </message>
    <message>
        <source>Y Speed:</source>
        <translation>Y Speed:</translation>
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
        <translation>Z Pos:</translation>
    </message>
    <message>
        <source>Z Speed:</source>
        <translation>Z Speed:</translation>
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
        <translation>Tab 1</translation>
    </message>
    <message>
        <source>X Tar Pos:</source>
        <translation>X Tar Pos:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>X Tar Speed:</source>
        <translation>X Tar Speed:</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source>X Tar Acc:</source>
        <translation>X Tar Acc:</translation>
    </message>
    <message>
        <source>200</source>
        <translation>200</translation>
    </message>
    <message>
        <source>X Tar Dec:</source>
        <translation>X Tar Dec:</translation>
    </message>
    <message>
        <source>Abs</source>
        <translation>Abs</translation>
    </message>
    <message>
        <source>Rel</source>
        <translation>Rel</translation>
    </message>
    <message>
        <source>X Home Speed:</source>
        <translation>X Home Speed:</translation>
    </message>
    <message>
        <source>50</source>
        <translation>50</translation>
    </message>
    <message>
        <source>X Home Acc:</source>
        <translation>X Home Acc:</translation>
    </message>
    <message>
        <source>X Home Dir:</source>
        <translation>X Home Dir:</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>X Home Fall:</source>
        <translation>X Home Fall:</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>XHomeStart</source>
        <translation>XHomeStart</translation>
    </message>
    <message>
        <source>Y Tar Pos:</source>
        <translation>Y Tar Pos:</translation>
    </message>
    <message>
        <source>Y Tar Speed:</source>
        <translation>Y Tar Speed:</translation>
    </message>
    <message>
        <source>Y Tar Acc:</source>
        <translation>Y Tar Acc:</translation>
    </message>
    <message>
        <source>Y Tar Dec:</source>
        <translation>Y Tar Dec:</translation>
    </message>
    <message>
        <source>Y Home Speed:</source>
        <translation>Y Home Speed:</translation>
    </message>
    <message>
        <source>Y Home Acc:</source>
        <translation>Y Home Acc:</translation>
    </message>
    <message>
        <source>Y Home Dir:</source>
        <translation>Y Home Dir:</translation>
    </message>
    <message>
        <source>Y Home Fall:</source>
        <translation>Y Home Fall:</translation>
    </message>
    <message>
        <source>YHomeStart</source>
        <translation>YHomeStart</translation>
    </message>
    <message>
        <source>Z Tar Pos:</source>
        <translation>Z Tar Pos:</translation>
    </message>
    <message>
        <source>Z Tar Speed:</source>
        <translation>Z Tar Speed:</translation>
    </message>
    <message>
        <source>Z Tar Acc:</source>
        <translation>Z Tar Acc:</translation>
    </message>
    <message>
        <source>Z Tar Dec:</source>
        <translation>Z Tar Dec:</translation>
    </message>
    <message>
        <source>Z Home Speed:</source>
        <translation>Z Home Speed:</translation>
    </message>
    <message>
        <source>Z Home Acc:</source>
        <translation>Z Home Acc:</translation>
    </message>
    <message>
        <source>Z Home Dir:</source>
        <translation>Z Home Dir:</translation>
    </message>
    <message>
        <source>Z Home Fall:</source>
        <translation>Z Home Fall:</translation>
    </message>
    <message>
        <source>ZHomeStart</source>
        <translation>ZHomeStart</translation>
    </message>
    <message>
        <source>Tab 2</source>
        <translation>Tab 2</translation>
    </message>
    <message>
        <source>2Line Inter</source>
        <translation>2Line Inter</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>Acc:</source>
        <translation>Acc:</translation>
    </message>
    <message>
        <source>Dec:</source>
        <translation>Dec:</translation>
    </message>
    <message>
        <source>Axis:</source>
        <translation>Axis:</translation>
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
        <translation>Start</translation>
    </message>
    <message>
        <source>3Line Inter</source>
        <translation>3Line Inter</translation>
    </message>
    <message>
        <source>2Arc Inter</source>
        <translation>2Arc Inter</translation>
    </message>
    <message>
        <source>Center X:</source>
        <translation>Center X:</translation>
    </message>
    <message>
        <source>Center Y:</source>
        <translation>Center Y:</translation>
    </message>
    <message>
        <source>Radius:</source>
        <translation>Radius:</translation>
    </message>
    <message>
        <source>Dir</source>
        <translation>Dir</translation>
    </message>
    <message>
        <source>页</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Local IO:</source>
        <translation>Local IO:</translation>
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
        <translation>Limit:</translation>
    </message>
    <message>
        <source>XLimit+</source>
        <translation>XLimit+</translation>
    </message>
    <message>
        <source>YLimit+</source>
        <translation>YLimit+</translation>
    </message>
    <message>
        <source>ZLimit+</source>
        <translation>ZLimit+</translation>
    </message>
    <message>
        <source>XLimit-</source>
        <translation>XLimit-</translation>
    </message>
    <message>
        <source>YLimit-</source>
        <translation>YLimit-</translation>
    </message>
    <message>
        <source>ZLimit-</source>
        <translation>ZLimit-</translation>
    </message>
    <message>
        <source>EX-IO</source>
        <translation>EX-IO</translation>
    </message>
    <message>
        <source>New ExIO</source>
        <translation>New ExIO</translation>
    </message>
    <message>
        <source>DevicePara</source>
        <translation>DevicePara</translation>
    </message>
    <message>
        <source>ID:</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>232 Boud</source>
        <translation>232 Boud</translation>
    </message>
    <message>
        <source>485 Boud</source>
        <translation>485 Boud</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>XPara</source>
        <translation>XPara</translation>
    </message>
    <message>
        <source>Lead:</source>
        <translation>Lead:</translation>
    </message>
    <message>
        <source>Div:</source>
        <translation>Div:</translation>
    </message>
    <message>
        <source>Home Time:</source>
        <translation>Home Time:</translation>
    </message>
    <message>
        <source>SoftLimitP:</source>
        <translation>SoftLimitP:</translation>
    </message>
    <message>
        <source>SoftLimitN:</source>
        <translation>SoftLimitN:</translation>
    </message>
    <message>
        <source>YPara</source>
        <translation>YPara</translation>
    </message>
    <message>
        <source>ZPara</source>
        <translation>ZPara</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>New</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>NewLine</source>
        <translation>NewLine</translation>
    </message>
    <message>
        <source>DelLine</source>
        <translation>DelLine</translation>
    </message>
    <message>
        <source>UpLine</source>
        <translation>UpLine</translation>
    </message>
    <message>
        <source>DownLine</source>
        <translation>DownLine</translation>
    </message>
    <message>
        <source>Compile</source>
        <translation>Compile</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Host:</translation>
    </message>
    <message>
        <source>Firm:</source>
        <translation>Firm:</translation>
    </message>
    <message>
        <source>Lib:</source>
        <translation>Lib:</translation>
    </message>
    <message>
        <source>Serial:</source>
        <translation>Serial:</translation>
    </message>
    <message>
        <source>Imprint:</source>
        <translation>Imprint:</translation>
    </message>
    <message>
        <source>GetImprint</source>
        <translation>GetImprint</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>DrawLine</source>
        <translation>DrawLine</translation>
    </message>
    <message>
        <source>DrawArc</source>
        <translation>DrawArc</translation>
    </message>
    <message>
        <source>OpenDXF</source>
        <translation>OpenDXF</translation>
    </message>
</context>
</TS>
