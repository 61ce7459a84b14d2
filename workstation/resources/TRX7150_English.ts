<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>ConnectDevice</name>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1,5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TRX7150</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addr:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>192.168.0.30</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address too long: at most %1 characters</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shift+C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CloseConnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shift+X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DeviceList</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Halvern Korvane-Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3Axis-Controller</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comfirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgramPage</name>
    <message>
        <source>Open Program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program(*.trx)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Save Dir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program %1 has changes that are not saved. Save them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open File Fail, File Path：%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open File Success</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Device Operater Opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open TRX7150-%1Device Operater</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect Controller Failed：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect Success, Code：%1 Controller-IP：%2  Port：%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log in Server Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log in Server Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LinkStatus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DeviceStatus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XStatus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YStatus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZStatus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XHome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YHome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZHome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XLimit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YLimit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZLimit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unkown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home Overtime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit +&amp;- Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit- Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit+ Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit+ No Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit- No Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single-JOG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IO&amp;EXIO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Para</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RealtimeCurve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SpeedCurve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PosCurve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Y ZSpeed Curve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Y ZPos Curve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller: %1 %2 Fail, Err Code：%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller: %1 Para Read Fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller: %1 Para Read Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller: %1 Para Error, Can&apos;t Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller: %1 Para Set Fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller: %1 Para Set Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Device Firm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firm(*.bin)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller: %1 Start Download File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller: %1 Update Fail, Err Code：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller: %1 Update Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开dxf文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>图形文件(*.dxf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OpenDXF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists. Overwrite it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New File</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerSettingsDialog</name>
    <message>
        <source>Server Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>color:rgb(200, 0, 0);</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User too long: at most %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password too long: at most %1 bytes</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Speed:</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Pos:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Speed:</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z Speed:</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Tar Pos:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Tar Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>20</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Tar Acc:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>200</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Tar Dec:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Home Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>50</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Home Acc:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Home Dir:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Home Fall:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XHomeStart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Tar Pos:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Tar Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Tar Acc:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Tar Dec:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Home Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Home Acc:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Home Dir:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Home Fall:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YHomeStart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z Tar Pos:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z Tar Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z Tar Acc:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z Tar Dec:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z Home Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z Home Acc:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z Home Dir:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z Home Fall:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZHomeStart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tab 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2Line Inter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Acc:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dec:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Axis:</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3Line Inter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2Arc Inter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Radius:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>页</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local IO:</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XLimit+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YLimit+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZLimit+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XLimit-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YLimit-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZLimit-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EX-IO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New ExIO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DevicePara</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>232 Boud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>485 Boud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XPara</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lead:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Div:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SoftLimitP:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SoftLimitN:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>YPara</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZPara</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Del</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NewLine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DelLine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UpLine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DownLine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firm:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lib:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Imprint:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GetImprint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DrawLine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DrawArc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OpenDXF</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
