<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutPage</name>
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
</context>
<context>
    <name>AxisPanel</name>
    <message>
        <source>Abs</source>
        <translation>Abs</translation>
    </message>
    <message>
        <source>Rel</source>
        <translation>Rel</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>X Tar Pos:</source>
        <translation>X Tar Pos:</translation>
    </message>
    <message>
        <source>X Tar Speed:</source>
        <translation>X Tar Speed:</translation>
    </message>
    <message>
        <source>X Tar Acc:</source>
        <translation>X Tar Acc:</translation>
    </message>
    <message>
        <source>X Tar Dec:</source>
        <translation>X Tar Dec:</translation>
    </message>
    <message>
        <source>X Home Speed:</source>
        <translation>X Home Speed:</translation>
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
        <source>X Home Fall:</source>
        <translation>X Home Fall:</translation>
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
</context>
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
        <source>Addr:</source>
        <translation>Addr:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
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
    <message>
        <source>Connecting to %1, port %2 …</source>
        <translation>Connecting to %1, port %2 …</translation>
    </message>
</context>
<context>
    <name>CurvesPage</name>
    <message>
        <source>Pause Curves</source>
        <translation>Pause Curves</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Tab 1</source>
        <translation>Tab 1</translation>
    </message>
    <message>
        <source>Tab 2</source>
        <translation>Tab 2</translation>
    </message>
</context>
<context>
    <name>DrawHostPage</name>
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
<context>
    <name>DxfOptionsDialog</name>
    <message>
        <source>DXF Cutting Options</source>
        <translation>DXF Cutting Options</translation>
    </message>
    <message>
        <source>Cut holes before the parts that hold them</source>
        <translation>Cut holes before the parts that hold them</translation>
    </message>
    <message>
        <source>Holes first</source>
        <translation>Holes first</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>As drawn</source>
        <translation>As drawn</translation>
    </message>
    <message>
        <source>Outside counter-clockwise, holes clockwise</source>
        <translation>Outside counter-clockwise, holes clockwise</translation>
    </message>
    <message>
        <source>Outside clockwise, holes counter-clockwise</source>
        <translation>Outside clockwise, holes counter-clockwise</translation>
    </message>
    <message>
        <source>Kerf width (0: none)</source>
        <translation>Kerf width (0: none)</translation>
    </message>
    <message>
        <source>Kerf width</source>
        <translation>Kerf width</translation>
    </message>
    <message>
        <source>Lead-in length (0: none)</source>
        <translation>Lead-in length (0: none)</translation>
    </message>
    <message>
        <source>Lead-in length</source>
        <translation>Lead-in length</translation>
    </message>
    <message>
        <source>Lead-out length (0: none)</source>
        <translation>Lead-out length (0: none)</translation>
    </message>
    <message>
        <source>Lead-out length</source>
        <translation>Lead-out length</translation>
    </message>
    <message>
        <source>Leads as quarter arcs</source>
        <translation>Leads as quarter arcs</translation>
    </message>
    <message>
        <source>Arc leads</source>
        <translation>Arc leads</translation>
    </message>
    <message>
        <source>Tabs on outer contours (0: none)</source>
        <translation>Tabs on outer contours (0: none)</translation>
    </message>
    <message>
        <source>Tabs</source>
        <translation>Tabs</translation>
    </message>
    <message>
        <source>Tab width</source>
        <translation>Tab width</translation>
    </message>
    <message>
        <source>Placement</source>
        <translation>Placement</translation>
    </message>
    <message>
        <source>Lower-left corner at the origin</source>
        <translation>Lower-left corner at the origin</translation>
    </message>
    <message>
        <source>Centred on the origin</source>
        <translation>Centred on the origin</translation>
    </message>
    <message>
        <source>Offset X</source>
        <translation>Offset X</translation>
    </message>
    <message>
        <source>Offset Y</source>
        <translation>Offset Y</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Options problem</source>
        <translation>Options problem</translation>
    </message>
    <message>
        <source>Tabs need a width: give the tab width, or set the tabs to 0</source>
        <translation>Tabs need a width: give the tab width, or set the tabs to 0</translation>
    </message>
    <message>
        <source>A tab width needs a number of tabs: give the tabs, or set the width to 0</source>
        <translation>A tab width needs a number of tabs: give the tabs, or set the width to 0</translation>
    </message>
</context>
<context>
    <name>FieldValue</name>
    <message>
        <source>empty: type a number</source>
        <translation>empty: type a number</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number</source>
        <translation>&quot;%1&quot; is not a whole number</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number</source>
        <translation>&quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is out of range</source>
        <translation>&quot;%1&quot; is out of range</translation>
    </message>
    <message>
        <source>%1 is outside %2 to %3</source>
        <translation>%1 is outside %2 to %3</translation>
    </message>
    <message>
        <source>must be above 0</source>
        <translation>must be above 0</translation>
    </message>
    <message>
        <source>must be 1 or 2</source>
        <translation>must be 1 or 2</translation>
    </message>
</context>
<context>
    <name>FleetDock</name>
    <message>
        <source>Fleet</source>
        <translation>Fleet</translation>
    </message>
</context>
<context>
    <name>FleetModel</name>
    <message>
        <source>Controller</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Part</source>
        <translation>Part</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>Time Left</source>
        <translation>Time Left</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>Stop pending</source>
        <translation>Stop pending</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
</context>
<context>
    <name>FleetPage</name>
    <message>
        <source>Fleet</source>
        <translation>Fleet</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>Controller, address, program or alarm</source>
        <translation>Controller, address, program or alarm</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Show:</translation>
    </message>
    <message>
        <source>All controllers</source>
        <translation>All controllers</translation>
    </message>
    <message>
        <source>Running or moving</source>
        <translation>Running or moving</translation>
    </message>
    <message>
        <source>With alarms</source>
        <translation>With alarms</translation>
    </message>
    <message>
        <source>Link not up</source>
        <translation>Link not up</translation>
    </message>
    <message>
        <source>All Stop Selected</source>
        <translation>All Stop Selected</translation>
    </message>
    <message>
        <source>Ends the program and stops every axis of the selected controllers now</source>
        <translation>Ends the program and stops every axis of the selected controllers now</translation>
    </message>
    <message>
        <source>All Stop Every Controller</source>
        <translation>All Stop Every Controller</translation>
    </message>
    <message>
        <source>Ends the program and stops every axis of every connected controller now, listed or not</source>
        <translation>Ends the program and stops every axis of every connected controller now, listed or not</translation>
    </message>
    <message>
        <source>All Stop from the fleet sent to %1</source>
        <translation>All Stop from the fleet sent to %1</translation>
    </message>
    <message>
        <source>All Stop from the fleet waits for the link of %1 (stop pending)</source>
        <translation>All Stop from the fleet waits for the link of %1 (stop pending)</translation>
    </message>
    <message>
        <source>%1 of %2 controllers listed</source>
        <translation>%1 of %2 controllers listed</translation>
    </message>
</context>
<context>
    <name>InterpolationPage</name>
    <message>
        <source>2Line Inter</source>
        <translation>2Line Inter</translation>
    </message>
    <message>
        <source>X Tar Pos:</source>
        <translation>X Tar Pos:</translation>
    </message>
    <message>
        <source>Y Tar Pos:</source>
        <translation>Y Tar Pos:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Speed:</translation>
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
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>3Line Inter</source>
        <translation>3Line Inter</translation>
    </message>
    <message>
        <source>Z Tar Pos:</source>
        <translation>Z Tar Pos:</translation>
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
</context>
<context>
    <name>IoPage</name>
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
</context>
<context>
    <name>JobHistoryDock</name>
    <message>
        <source>Job History</source>
        <translation>Job History</translation>
    </message>
    <message>
        <source>The job history cannot be opened: %1</source>
        <translation>The job history cannot be opened: %1</translation>
    </message>
</context>
<context>
    <name>JobHistoryPage</name>
    <message>
        <source>Job History</source>
        <translation>Job History</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>Program or controller</source>
        <translation>Program or controller</translation>
    </message>
    <message>
        <source>Outcome:</source>
        <translation>Outcome:</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>Export CSV...</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Runs</source>
        <translation>Runs</translation>
    </message>
    <message>
        <source>Runs shown</source>
        <translation>Runs shown</translation>
    </message>
</context>
<context>
    <name>MachinePage</name>
    <message>
        <source>Machine profile</source>
        <translation>Machine profile</translation>
    </message>
    <message>
        <source>Which way is up:</source>
        <translation>Which way is up:</translation>
    </message>
    <message>
        <source>The direction in which Z lifts the tool out of the work: with +Z up lifts go to larger Z, with +Z down to smaller Z</source>
        <translation>The direction in which Z lifts the tool out of the work: with +Z up lifts go to larger Z, with +Z down to smaller Z</translation>
    </message>
    <message>
        <source>+Z is up</source>
        <translation>+Z is up</translation>
    </message>
    <message>
        <source>+Z is down</source>
        <translation>+Z is down</translation>
    </message>
    <message>
        <source>Travel height (Z):</source>
        <translation>Travel height (Z):</translation>
    </message>
    <message>
        <source>The safe height the tool travels at: the drawing import, start from a row and the ends of a program&apos;s parts use it</source>
        <translation>The safe height the tool travels at: the drawing import, start from a row and the ends of a program&apos;s parts use it</translation>
    </message>
    <message>
        <source>Work height (Z):</source>
        <translation>Work height (Z):</translation>
    </message>
    <message>
        <source>The height the drawing import cuts at</source>
        <translation>The height the drawing import cuts at</translation>
    </message>
    <message>
        <source>Soft limits:</source>
        <translation>Soft limits:</translation>
    </message>
    <message>
        <source>Read from controller</source>
        <translation>Read from controller</translation>
    </message>
    <message>
        <source>Reads the controller&apos;s parameters again; the soft limits are set on the Para page</source>
        <translation>Reads the controller&apos;s parameters again; the soft limits are set on the Para page</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Keeps the profile for this controller&apos;s address</source>
        <translation>Keeps the profile for this controller&apos;s address</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Revert</translation>
    </message>
    <message>
        <source>Shows the profile as it was last saved</source>
        <translation>Shows the profile as it was last saved</translation>
    </message>
    <message>
        <source>Not read from the controller yet</source>
        <translation>Not read from the controller yet</translation>
    </message>
    <message>
        <source>%1 from %2 to %3</source>
        <translation>%1 from %2 to %3</translation>
    </message>
    <message>
        <source>%1 without limits</source>
        <translation>%1 without limits</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>Not saved: %1</translation>
    </message>
    <message>
        <source>Controller: %1 machine profile Not Saved: %2</source>
        <translation>Controller: %1 machine profile Not Saved: %2</translation>
    </message>
    <message>
        <source>Controller: %1 machine profile saved: %2, travel height Z %3, work height Z %4</source>
        <translation>Controller: %1 machine profile saved: %2, travel height Z %3, work height Z %4</translation>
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
    <message>
        <source>&lt;h2&gt;No controller connected&lt;/h2&gt;&lt;p&gt;Choose &lt;b&gt;%1 &amp;gt; %2&lt;/b&gt; (&lt;b&gt;%3&lt;/b&gt;), enter the controller&apos;s address and port, and press Confirm.&lt;/p&gt;&lt;p&gt;Then double-click the controller in the Device list to open its view.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;No controller connected&lt;/h2&gt;&lt;p&gt;Choose &lt;b&gt;%1 &amp;gt; %2&lt;/b&gt; (&lt;b&gt;%3&lt;/b&gt;), enter the controller&apos;s address and port, and press Confirm.&lt;/p&gt;&lt;p&gt;Then double-click the controller in the Device list to open its view.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h2&gt;No device view open&lt;/h2&gt;&lt;p&gt;Double-click a controller in the Device list to open its view, or choose &lt;b&gt;%1 &amp;gt; %2&lt;/b&gt; (&lt;b&gt;%3&lt;/b&gt;) to connect another one.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;No device view open&lt;/h2&gt;&lt;p&gt;Double-click a controller in the Device list to open its view, or choose &lt;b&gt;%1 &amp;gt; %2&lt;/b&gt; (&lt;b&gt;%3&lt;/b&gt;) to connect another one.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Job History</source>
        <translation>Job History</translation>
    </message>
    <message>
        <source>The job history cannot be opened: %1</source>
        <translation>The job history cannot be opened: %1</translation>
    </message>
    <message>
        <source>Runs the last session left open, now marked interrupted: %1</source>
        <translation>Runs the last session left open, now marked interrupted: %1</translation>
    </message>
    <message>
        <source>Fleet</source>
        <translation>Fleet</translation>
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
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ParameterPage</name>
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
        <translation>232 Baud</translation>
    </message>
    <message>
        <source>485 Boud</source>
        <translation>485 Baud</translation>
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
</context>
<context>
    <name>PartChain</name>
    <message>
        <source>Stopped while the parts were downloading: no part is started</source>
        <translation>Stopped while the parts were downloading: no part is started</translation>
    </message>
    <message>
        <source>Stopped during %1: no further part is started</source>
        <translation>Stopped during %1: no further part is started</translation>
    </message>
    <message>
        <source>Part %1 of %2</source>
        <translation>Part %1 of %2</translation>
    </message>
    <message>
        <source>the download was cancelled</source>
        <translation>the download was cancelled</translation>
    </message>
    <message>
        <source>%1 could not be downloaded (%2): no further part is started</source>
        <translation>%1 could not be downloaded (%2): no further part is started</translation>
    </message>
    <message>
        <source>%1 downloaded: %2</source>
        <translation>%1 downloaded: %2</translation>
    </message>
    <message>
        <source>%1 starts: %2, rows %3 to %4 of the program</source>
        <translation>%1 starts: %2, rows %3 to %4 of the program</translation>
    </message>
    <message>
        <source>Program %1 could not be deleted from the controller: %2</source>
        <translation>Program %1 could not be deleted from the controller: %2</translation>
    </message>
    <message>
        <source>%1 did not start (%2): no further part is started</source>
        <translation>%1 did not start (%2): no further part is started</translation>
    </message>
    <message>
        <source>%1 runs</source>
        <translation>%1 runs</translation>
    </message>
    <message>
        <source>%1 was never seen running: no further part is started</source>
        <translation>%1 was never seen running: no further part is started</translation>
    </message>
    <message>
        <source>%1 ended with a limit switch triggered: no further part is started</source>
        <translation>%1 ended with a limit switch triggered: no further part is started</translation>
    </message>
    <message>
        <source>%1 finished: the program ran to its end</source>
        <translation>%1 finished: the program ran to its end</translation>
    </message>
    <message>
        <source>%1 is not on the controller after its download: no further part is started</source>
        <translation>%1 is not on the controller after its download: no further part is started</translation>
    </message>
    <message>
        <source>%1 finished; %2 starts once it is downloaded</source>
        <translation>%1 finished; %2 starts once it is downloaded</translation>
    </message>
    <message>
        <source>The link to the controller is down: the download of the parts ends</source>
        <translation>The link to the controller is down: the download of the parts ends</translation>
    </message>
    <message>
        <source>The link to the controller is down during %1: no further part is started</source>
        <translation>The link to the controller is down during %1: no further part is started</translation>
    </message>
    <message>
        <source>%1 not started: no status has been read from the controller yet</source>
        <translation>%1 not started: no status has been read from the controller yet</translation>
    </message>
    <message>
        <source>%1 not started: the controller is running a program or an axis is moving</source>
        <translation>%1 not started: the controller is running a program or an axis is moving</translation>
    </message>
    <message>
        <source>%1 not started</source>
        <translation>%1 not started</translation>
    </message>
    <message>
        <source>%1 not finished</source>
        <translation>%1 not finished</translation>
    </message>
    <message>
        <source>%1: the program ended at row %2 of %3 before its end (%4) — stopped from elsewhere?</source>
        <translation>%1: the program ended at row %2 of %3 before its end (%4) — stopped from elsewhere?</translation>
    </message>
    <message>
        <source>%1: %2 ended before its end (%3) — stopped from elsewhere?</source>
        <translation>%1: %2 ended before its end (%3) — stopped from elsewhere?</translation>
    </message>
    <message>
        <source>where it ends cannot be worked out from its rows</source>
        <translation>where it ends cannot be worked out from its rows</translation>
    </message>
    <message>
        <source>the axes stand at %1, its end is %2</source>
        <translation>the axes stand at %1, its end is %2</translation>
    </message>
</context>
<context>
    <name>ProgramHostPage</name>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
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
        <source>Download</source>
        <translation>Download</translation>
    </message>
</context>
<context>
    <name>ProgramJobPanel</name>
    <message>
        <source>the controller&apos;s connection changed</source>
        <translation>the controller&apos;s connection changed</translation>
    </message>
    <message>
        <source>Watching %1</source>
        <translation>Watching %1</translation>
    </message>
    <message>
        <source>Row %1 of %2 · %3% · run %4 · left %5</source>
        <translation>Row %1 of %2 · %3% · run %4 · left %5</translation>
    </message>
    <message>
        <source>%1 finished</source>
        <translation>%1 finished</translation>
    </message>
    <message>
        <source>%1 stopped at row %2</source>
        <translation>%1 stopped at row %2</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 failed: %2</translation>
    </message>
    <message>
        <source>run %1</source>
        <translation>run %1</translation>
    </message>
    <message>
        <source>the program in its tab is not compiled</source>
        <translation>the program in its tab is not compiled</translation>
    </message>
    <message>
        <source>it is not the program of the current tab</source>
        <translation>it is not the program of the current tab</translation>
    </message>
    <message>
        <source>%1 runs; its position is not drawn over the program: %2</source>
        <translation>%1 runs; its position is not drawn over the program: %2</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>Stopped at row %1</source>
        <translation>Stopped at row %1</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>%1 stopped</translation>
    </message>
    <message>
        <source>Start From Row takes it up again at row %1</source>
        <translation>Start From Row takes it up again at row %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Device Operater Opened</source>
        <translation>Device Operator Opened</translation>
    </message>
    <message>
        <source>Open TRX7150-%1Device Operater</source>
        <translation>Open TRX7150-%1 Device Operator</translation>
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
        <translation>Unknown</translation>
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
        <translation>Interpolation</translation>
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
        <source>Controller: %1 Para Read Success</source>
        <translation>Controller: %1 Para Read Success</translation>
    </message>
    <message>
        <source>Controller: %1 Para Set Success</source>
        <translation>Controller: %1 Para Set Success</translation>
    </message>
    <message>
        <source>Open Device Firm</source>
        <translation>Open Device Firmware</translation>
    </message>
    <message>
        <source>Firm(*.bin)</source>
        <translation>Firmware(*.bin)</translation>
    </message>
    <message>
        <source>Controller: %1 Start Download File</source>
        <translation>Controller: %1 Start Download File</translation>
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
    <message>
        <source>Fit</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>unused by this function; the cell is not compiled</source>
        <translation>unused by this function; the cell is not compiled</translation>
    </message>
    <message>
        <source>unused</source>
        <translation>unused</translation>
    </message>
    <message>
        <source>Run time about %1 (%2 moves)</source>
        <translation>Run time about %1 (%2 moves)</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>Not answering</source>
        <translation>Not answering</translation>
    </message>
    <message>
        <source>Link lost</source>
        <translation>Link lost</translation>
    </message>
    <message>
        <source>Reconnecting</source>
        <translation>Reconnecting</translation>
    </message>
    <message>
        <source>WSA failed</source>
        <translation>WSA failed</translation>
    </message>
    <message>
        <source>WSA version error</source>
        <translation>WSA version error</translation>
    </message>
    <message>
        <source>set block failed</source>
        <translation>set block failed</translation>
    </message>
    <message>
        <source>Select failed</source>
        <translation>Select failed</translation>
    </message>
    <message>
        <source>Timed out: the controller did not answer within one second</source>
        <translation>Timed out: the controller did not answer within one second</translation>
    </message>
    <message>
        <source>The address is too long</source>
        <translation>The address is too long</translation>
    </message>
    <message>
        <source>Refused: nothing accepts connections on this port of the address</source>
        <translation>Refused: nothing accepts connections on this port of the address</translation>
    </message>
    <message>
        <source>Timed out: the controller did not answer</source>
        <translation>Timed out: the controller did not answer</translation>
    </message>
    <message>
        <source>No route to the address: check the address and the network cable</source>
        <translation>No route to the address: check the address and the network cable</translation>
    </message>
    <message>
        <source>Not an IPv4 address: write it as four numbers such as 192.168.0.30</source>
        <translation>Not an IPv4 address: write it as four numbers such as 192.168.0.30</translation>
    </message>
    <message>
        <source>System error %1: %2</source>
        <translation>System error %1: %2</translation>
    </message>
    <message>
        <source>Error code %1</source>
        <translation>Error code %1</translation>
    </message>
    <message>
        <source>Already connected as TRX7150-%1</source>
        <translation>Already connected as TRX7150-%1</translation>
    </message>
    <message>
        <source>Controller: %1 Not Answering, Reconnecting</source>
        <translation>Controller: %1 Not Answering, Reconnecting</translation>
    </message>
    <message>
        <source>Controller: %1 Link Lost, Retrying</source>
        <translation>Controller: %1 Link Lost, Retrying</translation>
    </message>
    <message>
        <source>Controller: %1 Link Reopened, Sending Pending Stops And Reading Status</source>
        <translation>Controller: %1 Link Reopened, Sending Pending Stops And Reading Status</translation>
    </message>
    <message>
        <source>Controller: %1 Link Restored</source>
        <translation>Controller: %1 Link Restored</translation>
    </message>
    <message>
        <source>Close Controller</source>
        <translation>Close Controller</translation>
    </message>
    <message>
        <source>Controller: %1 has not received a stop yet (its link is down). Closing gives it up and the axis may keep moving. Close anyway?</source>
        <translation>Controller: %1 has not received a stop yet (its link is down). Closing gives it up and the axis may keep moving. Close anyway?</translation>
    </message>
    <message>
        <source>Controller: %1 Closed With A Stop Not Delivered, Check The Machine</source>
        <translation>Controller: %1 Closed With A Stop Not Delivered, Check The Machine</translation>
    </message>
    <message>
        <source>Controller: %1 %2</source>
        <translation>Controller: %1 %2</translation>
    </message>
    <message>
        <source> (stop pending)</source>
        <translation> (stop pending)</translation>
    </message>
    <message>
        <source>Time (s)</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>X Position</source>
        <translation>X Position</translation>
    </message>
    <message>
        <source>Y Position</source>
        <translation>Y Position</translation>
    </message>
    <message>
        <source>Resume Curves</source>
        <translation>Resume Curves</translation>
    </message>
    <message>
        <source>Pause Curves</source>
        <translation>Pause Curves</translation>
    </message>
    <message>
        <source>Export Curve</source>
        <translation>Export Curve</translation>
    </message>
    <message>
        <source>CSV(*.csv)</source>
        <translation>CSV(*.csv)</translation>
    </message>
    <message>
        <source>Curve Exported, File Path：%1</source>
        <translation>Curve Exported, File Path：%1</translation>
    </message>
    <message>
        <source>Curve Export Fail, File Path：%1 (%2)</source>
        <translation>Curve Export Fail, File Path：%1 (%2)</translation>
    </message>
    <message>
        <source>Controller: %1 2-Axis Line Not Started: tick two of X, Y and Z</source>
        <translation>Controller: %1 2-Axis Line Not Started: tick two of X, Y and Z</translation>
    </message>
    <message>
        <source>Controller: %1 2-Axis Arc Not Started: tick two of X, Y and Z</source>
        <translation>Controller: %1 2-Axis Arc Not Started: tick two of X, Y and Z</translation>
    </message>
    <message>
        <source>%1 of %2 bytes</source>
        <translation>%1 of %2 bytes</translation>
    </message>
    <message>
        <source>Controller: %1 Update Cancelled, Firmware Not Changed</source>
        <translation>Controller: %1 Update Cancelled, Firmware Not Changed</translation>
    </message>
    <message>
        <source>The clipboard is empty</source>
        <translation>The clipboard is empty</translation>
    </message>
    <message>
        <source>clipboard</source>
        <translation>clipboard</translation>
    </message>
    <message>
        <source>The clipboard holds no program rows</source>
        <translation>The clipboard holds no program rows</translation>
    </message>
    <message>
        <source>integer operand</source>
        <translation>integer operand</translation>
    </message>
    <message>
        <source>number</source>
        <translation>number</translation>
    </message>
    <message>
        <source>the speed must be above 0 (the cell is empty)</source>
        <translation>the speed must be above 0 (the cell is empty)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number</source>
        <translation>&quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>the speed must be above 0, not %1</source>
        <translation>the speed must be above 0, not %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number; this cell takes one</source>
        <translation>&quot;%1&quot; is not a whole number; this cell takes one</translation>
    </message>
    <message>
        <source>%1 is negative; this cell takes 0 or more</source>
        <translation>%1 is negative; this cell takes 0 or more</translation>
    </message>
    <message>
        <source>axis %1 is not 0 (X), 1 (Y) or 2 (Z)</source>
        <translation>axis %1 is not 0 (X), 1 (Y) or 2 (Z)</translation>
    </message>
    <message>
        <source>axis mask %1 is outside 1..7</source>
        <translation>axis mask %1 is outside 1..7</translation>
    </message>
    <message>
        <source>axes %1 are not 3 (XY), 5 (XZ) or 6 (YZ)</source>
        <translation>axes %1 are not 3 (XY), 5 (XZ) or 6 (YZ)</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Insert Row</source>
        <translation>Insert Row</translation>
    </message>
    <message>
        <source>Insert %1 Rows</source>
        <translation>Insert %1 Rows</translation>
    </message>
    <message>
        <source>Delete Row %1</source>
        <translation>Delete Row %1</translation>
    </message>
    <message>
        <source>Delete %1 Rows</source>
        <translation>Delete %1 Rows</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no function; type a part of a name or a code</source>
        <translation>&quot;%1&quot; names no function; type a part of a name or a code</translation>
    </message>
    <message>
        <source>Paste Row</source>
        <translation>Paste Row</translation>
    </message>
    <message>
        <source>Paste %1 Rows</source>
        <translation>Paste %1 Rows</translation>
    </message>
    <message>
        <source>Edit Row %1</source>
        <translation>Edit Row %1</translation>
    </message>
    <message>
        <source>Function Of Row %1</source>
        <translation>Function Of Row %1</translation>
    </message>
    <message>
        <source>Move Row %1</source>
        <translation>Move Row %1</translation>
    </message>
    <message>
        <source>Open Program</source>
        <translation>Open Program</translation>
    </message>
    <message>
        <source>Program(*.trx)</source>
        <translation>Program(*.trx)</translation>
    </message>
    <message>
        <source>Choose Save Dir</source>
        <translation>Choose Save Dir</translation>
    </message>
    <message>
        <source>Close Program</source>
        <translation>Close Program</translation>
    </message>
    <message>
        <source>Program %1 has changes that are not saved. Save them?</source>
        <translation>Program %1 has changes that are not saved. Save them?</translation>
    </message>
    <message>
        <source>Open File Fail, File Path：%1 (%2)</source>
        <translation>Open File Fail, File Path：%1 (%2)</translation>
    </message>
    <message>
        <source>Open File Success</source>
        <translation>Open File Success</translation>
    </message>
    <message>
        <source>Save Fail, File Path：%1 (%2)</source>
        <translation>Save Fail, File Path：%1 (%2)</translation>
    </message>
    <message>
        <source>Save Success, File Path：%1</source>
        <translation>Save Success, File Path：%1</translation>
    </message>
    <message>
        <source>File Not Save, Save And Compile</source>
        <translation>File Not Saved, Save And Compile</translation>
    </message>
    <message>
        <source>Row %1, Para%2: %3</source>
        <translation>Row %1, Para%2: %3</translation>
    </message>
    <message>
        <source>%1 more values the functions cannot take</source>
        <translation>%1 more values the functions cannot take</translation>
    </message>
    <message>
        <source>Compile Fail, File Path：%1</source>
        <translation>Compile Fail, File Path：%1</translation>
    </message>
    <message>
        <source>Compile Success, Please Download</source>
        <translation>Compile Success, Please Download</translation>
    </message>
    <message>
        <source>No File Choose, Can&apos;t Download</source>
        <translation>No File Chosen, Can&apos;t Download</translation>
    </message>
    <message>
        <source>File Didn&apos;t Compile, Can&apos;t Download</source>
        <translation>File Not Compiled, Can&apos;t Download</translation>
    </message>
    <message>
        <source>Download Success</source>
        <translation>Download Success</translation>
    </message>
    <message>
        <source>Program %1 Is Not On The Controller, Download It First</source>
        <translation>Program %1 Is Not On The Controller, Download It First</translation>
    </message>
    <message>
        <source>No Stored Program Chosen, Nothing Deleted</source>
        <translation>No Stored Program Chosen, Nothing Deleted</translation>
    </message>
    <message>
        <source>Program name %1 is too long for the controller: %2 bytes in UTF-8 with &quot;.elo&quot;, at most %3</source>
        <translation>Program name %1 is too long for the controller: %2 bytes in UTF-8 with &quot;.elo&quot;, at most %3</translation>
    </message>
    <message>
        <source>Start Success</source>
        <translation>Start Success</translation>
    </message>
    <message>
        <source>Stop Success</source>
        <translation>Stop Success</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>Delete Success</translation>
    </message>
    <message>
        <source>cannot open the file: %1</source>
        <translation>cannot open the file: %1</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>cannot read the file: %1</translation>
    </message>
    <message>
        <source>the binary drawing holds no group</source>
        <translation>the binary drawing holds no group</translation>
    </message>
    <message>
        <source>line %1 is longer than %2 bytes</source>
        <translation>line %1 is longer than %2 bytes</translation>
    </message>
    <message>
        <source>line %1 holds a NUL byte</source>
        <translation>line %1 holds a NUL byte</translation>
    </message>
    <message>
        <source>line %1: the group code is missing</source>
        <translation>line %1: the group code is missing</translation>
    </message>
    <message>
        <source>line %1: group code &quot;%2&quot; is not a number</source>
        <translation>line %1: group code &quot;%2&quot; is not a number</translation>
    </message>
    <message>
        <source>line %1: group code %2 lies outside the DXF range 0 to %3</source>
        <translation>line %1: group code %2 lies outside the DXF range 0 to %3</translation>
    </message>
    <message>
        <source>line %1: group code %2 has no value line</source>
        <translation>line %1: group code %2 has no value line</translation>
    </message>
    <message>
        <source>byte %1: group code %2 lies outside the DXF range 0 to %3</source>
        <translation>byte %1: group code %2 lies outside the DXF range 0 to %3</translation>
    </message>
    <message>
        <source>byte %1: group code %2 cannot be read: %3</source>
        <translation>byte %1: group code %2 cannot be read: %3</translation>
    </message>
    <message>
        <source>byte %1: the file ends inside a group</source>
        <translation>byte %1: the file ends inside a group</translation>
    </message>
    <message>
        <source>DXF import cancelled, nothing written: %1</source>
        <translation>DXF import cancelled, nothing written: %1</translation>
    </message>
    <message>
        <source>Open DXF Fail: %1</source>
        <translation>Open DXF Fail: %1</translation>
    </message>
    <message>
        <source>Open DXF Fail: %1 (%2)</source>
        <translation>Open DXF Fail: %1 (%2)</translation>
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
    <message>
        <source>DXF block %1 refers to itself</source>
        <translation>DXF block %1 refers to itself</translation>
    </message>
    <message>
        <source>DXF block references nested deeper than %1 levels (block %2)</source>
        <translation>DXF block references nested deeper than %1 levels (block %2)</translation>
    </message>
    <message>
        <source>DXF block references expand to more than %1 objects (block %2)</source>
        <translation>DXF block references expand to more than %1 objects (block %2)</translation>
    </message>
    <message>
        <source>byte %1</source>
        <translation>byte %1</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>%1: the value of group code %2 is %3 bytes long</source>
        <translation>%1: the value of group code %2 is %3 bytes long</translation>
    </message>
    <message>
        <source>the reading was stopped</source>
        <translation>the reading was stopped</translation>
    </message>
    <message>
        <source>not a DXF drawing: %1</source>
        <translation>not a DXF drawing: %1</translation>
    </message>
    <message>
        <source>not a DXF drawing: the file holds no group</source>
        <translation>not a DXF drawing: the file holds no group</translation>
    </message>
    <message>
        <source>not a DXF drawing: it does not begin with a SECTION (%1)</source>
        <translation>not a DXF drawing: it does not begin with a SECTION (%1)</translation>
    </message>
    <message>
        <source>%1: LWPOLYLINE bulge (group 42) before its first vertex</source>
        <translation>%1: LWPOLYLINE bulge (group 42) before its first vertex</translation>
    </message>
    <message>
        <source>%1: %2 holds more than %3 points</source>
        <translation>%1: %2 holds more than %3 points</translation>
    </message>
    <message>
        <source>knots</source>
        <translation>knots</translation>
    </message>
    <message>
        <source>control points</source>
        <translation>control points</translation>
    </message>
    <message>
        <source>fit points</source>
        <translation>fit points</translation>
    </message>
    <message>
        <source>vertices</source>
        <translation>vertices</translation>
    </message>
    <message>
        <source>%1: %2 declares %3 %4 (group %5) but holds %6</source>
        <translation>%1: %2 declares %3 %4 (group %5) but holds %6</translation>
    </message>
    <message>
        <source>not enough memory to read the drawing</source>
        <translation>not enough memory to read the drawing</translation>
    </message>
    <message>
        <source>the drawing cannot be read: %1</source>
        <translation>the drawing cannot be read: %1</translation>
    </message>
    <message>
        <source>the drawing cannot be read</source>
        <translation>the drawing cannot be read</translation>
    </message>
    <message>
        <source>the reader library failed: %1</source>
        <translation>the reader library failed: %1</translation>
    </message>
    <message>
        <source>the reader library failed</source>
        <translation>the reader library failed</translation>
    </message>
    <message>
        <source>The clipboard holds no program rows (line %1 is not a row: a function and up to five fields separated by tabs)</source>
        <translation>The clipboard holds no program rows (line %1 is not a row: a function and up to five fields separated by tabs)</translation>
    </message>
    <message>
        <source>Line %1 of the clipboard names no function: &quot;%2&quot;</source>
        <translation>Line %1 of the clipboard names no function: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Line %1 of the clipboard holds &quot;;&quot;, which a program cannot store</source>
        <translation>Line %1 of the clipboard holds &quot;;&quot;, which a program cannot store</translation>
    </message>
    <message>
        <source>Func</source>
        <translation>Func</translation>
    </message>
    <message>
        <source>Para1</source>
        <translation>Para1</translation>
    </message>
    <message>
        <source>Para2</source>
        <translation>Para2</translation>
    </message>
    <message>
        <source>Para3</source>
        <translation>Para3</translation>
    </message>
    <message>
        <source>Para4</source>
        <translation>Para4</translation>
    </message>
    <message>
        <source>Remarks</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Export Job History</source>
        <translation>Export Job History</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>Cancel Export</source>
        <translation>Cancel Export</translation>
    </message>
    <message>
        <source>Exporting: %1 runs written</source>
        <translation>Exporting: %1 runs written</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>Export CSV...</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Job history exported to %1</source>
        <translation>Job history exported to %1</translation>
    </message>
    <message>
        <source>Job history not exported: %1</source>
        <translation>Job history not exported: %1</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <source>The job history %1 cannot be opened: %2</source>
        <translation>The job history %1 cannot be opened: %2</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>its folder cannot be made</translation>
    </message>
    <message>
        <source>The workstation ended while the run was open</source>
        <translation>The workstation ended while the run was open</translation>
    </message>
    <message>
        <source>Export cancelled</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>Row %1: axis %2 meets its positive soft limit at %3</source>
        <translation>Row %1: axis %2 meets its positive soft limit at %3</translation>
    </message>
    <message>
        <source>Row %1: axis %2 meets its negative soft limit at %3</source>
        <translation>Row %1: axis %2 meets its negative soft limit at %3</translation>
    </message>
    <message>
        <source>After row %1 the run leaves the preview&apos;s path at X %2 Y %3 Z %4, by up to %5</source>
        <translation>After row %1 the run leaves the preview&apos;s path at X %2 Y %3 Z %4, by up to %5</translation>
    </message>
    <message>
        <source>The program did not end within %1 s of simulated time</source>
        <translation>The program did not end within %1 s of simulated time</translation>
    </message>
    <message>
        <source>Row %1: %2</source>
        <translation>Row %1: %2</translation>
    </message>
    <message>
        <source>Para%1 is not a finite number</source>
        <translation>Para%1 is not a finite number</translation>
    </message>
    <message>
        <source>the speed in force is %1: the move does nothing</source>
        <translation>the speed in force is %1: the move does nothing</translation>
    </message>
    <message>
        <source>Para1-Para3 name no axis</source>
        <translation>Para1-Para3 name no axis</translation>
    </message>
    <message>
        <source>arc plane %1 is not 3 (XY), 5 (XZ) or 6 (YZ)</source>
        <translation>arc plane %1 is not 3 (XY), 5 (XZ) or 6 (YZ)</translation>
    </message>
    <message>
        <source>axis mask %1 names no axis</source>
        <translation>axis mask %1 names no axis</translation>
    </message>
    <message>
        <source>axis mask %1 does not name two axes (3, 5 or 6)</source>
        <translation>axis mask %1 does not name two axes (3, 5 or 6)</translation>
    </message>
    <message>
        <source>the arc plane in force, %1, is not 3, 5 or 6: the arc does nothing</source>
        <translation>the arc plane in force, %1, is not 3, 5 or 6: the arc does nothing</translation>
    </message>
    <message>
        <source>a sleep of %1 ms does not wait</source>
        <translation>a sleep of %1 ms does not wait</translation>
    </message>
    <message>
        <source>jumps to row %1, outside the program: the program ends here</source>
        <translation>jumps to row %1, outside the program: the program ends here</translation>
    </message>
    <message>
        <source>the cycle&apos;s first row %1 does not lie before it</source>
        <translation>the cycle&apos;s first row %1 does not lie before it</translation>
    </message>
    <message>
        <source>a cycle count of %1 runs its rows once</source>
        <translation>a cycle count of %1 runs its rows once</translation>
    </message>
    <message>
        <source>input %1 is not 0-3</source>
        <translation>input %1 is not 0-3</translation>
    </message>
    <message>
        <source>output %1 is not 0-3</source>
        <translation>output %1 is not 0-3</translation>
    </message>
    <message>
        <source>needs an extension module: the controller does nothing here</source>
        <translation>needs an extension module: the controller does nothing here</translation>
    </message>
    <message>
        <source>function code 0x%1 is not one the controller runs</source>
        <translation>function code 0x%1 is not one the controller runs</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>Starting</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>The controller did not start the program</source>
        <translation>The controller did not start the program</translation>
    </message>
    <message>
        <source>Axis %1 stood at its positive soft limit</source>
        <translation>Axis %1 stood at its positive soft limit</translation>
    </message>
    <message>
        <source>Axis %1 stood at its negative soft limit</source>
        <translation>Axis %1 stood at its negative soft limit</translation>
    </message>
    <message>
        <source>Stopped by the operator</source>
        <translation>Stopped by the operator</translation>
    </message>
    <message>
        <source>The program ended before the end of its path</source>
        <translation>The program ended before the end of its path</translation>
    </message>
    <message>
        <source>Row %1 is not a row of the program</source>
        <translation>Row %1 is not a row of the program</translation>
    </message>
    <message>
        <source>The program never reaches row %1: row %2 ends it, loops for ever or jumps past it</source>
        <translation>The program never reaches row %1: row %2 ends it, loops for ever or jumps past it</translation>
    </message>
    <message>
        <source>Row %1 goes back to row %2, before row %3: start from row %2 or before</source>
        <translation>Row %1 goes back to row %2, before row %3: start from row %2 or before</translation>
    </message>
    <message>
        <source>restart from row %1</source>
        <translation>restart from row %1</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>Checksum</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Stop Reason</source>
        <translation>Stop Reason</translation>
    </message>
    <message>
        <source>Rows Reached</source>
        <translation>Rows Reached</translation>
    </message>
    <message>
        <source>The connection to the controller was closed</source>
        <translation>The connection to the controller was closed</translation>
    </message>
    <message>
        <source>The workstation stopped watching the run</source>
        <translation>The workstation stopped watching the run</translation>
    </message>
    <message>
        <source>Runs: %1</source>
        <translation>Runs: %1</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>DXF cutting options</source>
        <translation>DXF cutting options</translation>
    </message>
    <message>
        <source>%1
Write the program as %2 instead?</source>
        <translation>%1
Write the program as %2 instead?</translation>
    </message>
    <message>
        <source>%1
Write the program all the same?</source>
        <translation>%1
Write the program all the same?</translation>
    </message>
    <message>
        <source>Contours that vanish under the kerf offset, not cut: %1</source>
        <translation>Contours that vanish under the kerf offset, not cut: %1</translation>
    </message>
    <message>
        <source>Leads with no room on the scrap side left out: %1</source>
        <translation>Leads with no room on the scrap side left out: %1</translation>
    </message>
    <message>
        <source>done</source>
        <translation>done</translation>
    </message>
    <message>
        <source>the connection could not be started, or nothing was open</source>
        <translation>the connection could not be started, or nothing was open</translation>
    </message>
    <message>
        <source>the controller is not connected under this id</source>
        <translation>the controller is not connected under this id</translation>
    </message>
    <message>
        <source>the connection could not be set up</source>
        <translation>the connection could not be set up</translation>
    </message>
    <message>
        <source>already connected, or the controller did not answer the connection</source>
        <translation>already connected, or the controller did not answer the connection</translation>
    </message>
    <message>
        <source>not sent: the link to the controller is down</source>
        <translation>not sent: the link to the controller is down</translation>
    </message>
    <message>
        <source>no complete reply from the controller</source>
        <translation>no complete reply from the controller</translation>
    </message>
    <message>
        <source>the controller answered another command</source>
        <translation>the controller answered another command</translation>
    </message>
    <message>
        <source>a value the request needs is missing</source>
        <translation>a value the request needs is missing</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>the RS-485 data is too long</source>
        <translation>the RS-485 data is too long</translation>
    </message>
    <message>
        <source>a value does not fit the request</source>
        <translation>a value does not fit the request</translation>
    </message>
    <message>
        <source>not supported by this controller</source>
        <translation>not supported by this controller</translation>
    </message>
    <message>
        <source>busy: a transfer holds the connection</source>
        <translation>busy: a transfer holds the connection</translation>
    </message>
    <message>
        <source>refused: nothing accepts connections on this port of the address</source>
        <translation>refused: nothing accepts connections on this port of the address</translation>
    </message>
    <message>
        <source>timed out: the controller did not answer</source>
        <translation>timed out: the controller did not answer</translation>
    </message>
    <message>
        <source>system error: %1</source>
        <translation>system error: %1</translation>
    </message>
    <message>
        <source>unknown result</source>
        <translation>unknown result</translation>
    </message>
    <message>
        <source>Jog</source>
        <translation>Jog</translation>
    </message>
    <message>
        <source>2Line Inter</source>
        <translation>2Line Inter</translation>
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
        <source>Output</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Para Read</source>
        <translation>Para Read</translation>
    </message>
    <message>
        <source>Para Set</source>
        <translation>Para Set</translation>
    </message>
    <message>
        <source>Version Read</source>
        <translation>Version Read</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Program Stop</source>
        <translation>Program Stop</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>All Stop</source>
        <translation>All Stop</translation>
    </message>
    <message>
        <source>Controller: %1 %2 Fail: %3</source>
        <translation>Controller: %1 %2 Fail: %3</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Controller: %1 %2 Not Sent, Check: %3</source>
        <translation>Controller: %1 %2 Not Sent, Check: %3</translation>
    </message>
    <message>
        <source>%1 Tar Pos:</source>
        <translation>%1 Tar Pos:</translation>
    </message>
    <message>
        <source>%1: empty or longer than %2 characters</source>
        <translation>%1: empty or longer than %2 characters</translation>
    </message>
    <message>
        <source>Controller: %1 Para Error, Can&apos;t Download: %2</source>
        <translation>Controller: %1 Para Error, Can&apos;t Download: %2</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Stale: last record %1</source>
        <translation>Stale: last record %1</translation>
    </message>
    <message>
        <source>No record yet</source>
        <translation>No record yet</translation>
    </message>
    <message>
        <source>%1 program file(s) open when a controller&apos;s view is open: %2</source>
        <translation>%1 program file(s) open when a controller&apos;s view is open: %2</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>Delete Program</source>
        <translation>Delete Program</translation>
    </message>
    <message>
        <source>Delete program %1 from the controller?</source>
        <translation>Delete program %1 from the controller?</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>Reading %1</translation>
    </message>
    <message>
        <source>Open Cancelled, File Path：%1</source>
        <translation>Open Cancelled, File Path：%1</translation>
    </message>
    <message>
        <source>Program %1 is still being read or written; try again when it is done</source>
        <translation>Program %1 is still being read or written; try again when it is done</translation>
    </message>
    <message>
        <source>Writing %1</source>
        <translation>Writing %1</translation>
    </message>
    <message>
        <source>Save Cancelled, File Path：%1</source>
        <translation>Save Cancelled, File Path：%1</translation>
    </message>
    <message>
        <source>Download Refused: program %1 has %2 values the functions cannot take</source>
        <translation>Download Refused: program %1 has %2 values the functions cannot take</translation>
    </message>
    <message>
        <source>Download Cancelled</source>
        <translation>Download Cancelled</translation>
    </message>
    <message>
        <source>Program %1 is on the controller (its program list read after the download holds it)</source>
        <translation>Program %1 is on the controller (its program list read after the download holds it)</translation>
    </message>
    <message>
        <source>Program %1 is not on the controller (its program list read after the download)</source>
        <translation>Program %1 is not on the controller (its program list read after the download)</translation>
    </message>
    <message>
        <source>No Stored Program Chosen, Nothing Started</source>
        <translation>No Stored Program Chosen, Nothing Started</translation>
    </message>
    <message>
        <source>No stored program chosen</source>
        <translation>No stored program chosen</translation>
    </message>
    <message>
        <source>Start %1</source>
        <translation>Start %1</translation>
    </message>
    <message>
        <source>Delete %1 from the controller</source>
        <translation>Delete %1 from the controller</translation>
    </message>
    <message>
        <source>Start and Del act on %1</source>
        <translation>Start and Del act on %1</translation>
    </message>
    <message>
        <source>Path preview</source>
        <translation>Path preview</translation>
    </message>
    <message>
        <source>Wheel: zoom; drag: move; double-click: whole path; click: select the row</source>
        <translation>Wheel: zoom; drag: move; double-click: whole path; click: select the row</translation>
    </message>
    <message>
        <source>Unreadable rows (red x): %1</source>
        <translation>Unreadable rows (red x): %1</translation>
    </message>
    <message>
        <source>Download Fail: %1</source>
        <translation>Download Fail: %1</translation>
    </message>
    <message>
        <source>Start Fail: %1</source>
        <translation>Start Fail: %1</translation>
    </message>
    <message>
        <source>Stop Fail: %1</source>
        <translation>Stop Fail: %1</translation>
    </message>
    <message>
        <source>Delete Fail: %1</source>
        <translation>Delete Fail: %1</translation>
    </message>
    <message>
        <source>Program %1 is still being compiled; try again when it is done</source>
        <translation>Program %1 is still being compiled; try again when it is done</translation>
    </message>
    <message>
        <source>Compiling %1</source>
        <translation>Compiling %1</translation>
    </message>
    <message>
        <source>Program %1 has %2 rows, more than one stored program holds: it is compiled into %3 parts that run one after the other (%4 to %5)</source>
        <translation>Program %1 has %2 rows, more than one stored program holds: it is compiled into %3 parts that run one after the other (%4 to %5)</translation>
    </message>
    <message>
        <source>Part %1 begins at row %2 with no lift before it: the machine stands still there, the tool where it works, until the part starts</source>
        <translation>Part %1 begins at row %2 with no lift before it: the machine stands still there, the tool where it works, until the part starts</translation>
    </message>
    <message>
        <source>Program %1 runs in %2 parts: Download stores the first two, the others follow while it runs</source>
        <translation>Program %1 runs in %2 parts: Download stores the first two, the others follow while it runs</translation>
    </message>
    <message>
        <source>Program %1 is being downloaded in %2 parts: wait for it, or Stop</source>
        <translation>Program %1 is being downloaded in %2 parts: wait for it, or Stop</translation>
    </message>
    <message>
        <source>Part %1 of %2 of program %3 is running: Stop ends it</source>
        <translation>Part %1 of %2 of program %3 is running: Stop ends it</translation>
    </message>
    <message>
        <source>Program %1 changed after its parts were downloaded: Download it again before Start</source>
        <translation>Program %1 changed after its parts were downloaded: Download it again before Start</translation>
    </message>
    <message>
        <source>Program %1 runs in %2 parts and they are not all on the controller: Download it again before Start</source>
        <translation>Program %1 runs in %2 parts and they are not all on the controller: Download it again before Start</translation>
    </message>
    <message>
        <source>Program %1 runs in %2 parts: Download stores them, then Start runs them</source>
        <translation>Program %1 runs in %2 parts: Download stores them, then Start runs them</translation>
    </message>
    <message>
        <source>Row %1 (Ex Input Jump) jumps to a row the extension module names: a program of more than %2 rows runs in parts and cannot carry it</source>
        <translation>Row %1 (Ex Input Jump) jumps to a row the extension module names: a program of more than %2 rows runs in parts and cannot carry it</translation>
    </message>
    <message>
        <source>The settings in force at row %1 take %2 rows: no room is left in a part of %3 rows</source>
        <translation>The settings in force at row %1 take %2 rows: no room is left in a part of %3 rows</translation>
    </message>
    <message>
        <source>Row %1 (%2) goes to row %3, more than %4 rows away: a program in parts keeps jumps and loops within one part</source>
        <translation>Row %1 (%2) goes to row %3, more than %4 rows away: a program in parts keeps jumps and loops within one part</translation>
    </message>
    <message>
        <source>Row %1 (%2) ends the program in part %3 of %4, and the next part would start after it: a program in parts may end only in its last part</source>
        <translation>Row %1 (%2) ends the program in part %3 of %4, and the next part would start after it: a program in parts may end only in its last part</translation>
    </message>
    <message>
        <source>Part name %1 is too long for the controller: %2 bytes in UTF-8, at most %3</source>
        <translation>Part name %1 is too long for the controller: %2 bytes in UTF-8, at most %3</translation>
    </message>
    <message>
        <source>Working out the path: %1%</source>
        <translation>Working out the path: %1%</translation>
    </message>
    <message>
        <source>Job</source>
        <translation>Job</translation>
    </message>
    <message>
        <source>TimeLeft</source>
        <translation>TimeLeft</translation>
    </message>
    <message>
        <source>no download of these rows to this controller is known</source>
        <translation>no download of these rows to this controller is known</translation>
    </message>
    <message>
        <source>the compiled rows differ from the ones downloaded to this controller</source>
        <translation>the compiled rows differ from the ones downloaded to this controller</translation>
    </message>
    <message>
        <source>%1 rows: more than one compiled program holds (65,536); it will be compiled in parts</source>
        <translation>%1 rows: more than one compiled program holds (65,536); it will be compiled in parts</translation>
    </message>
    <message>
        <source>The program would leave the machine&apos;s soft limits (X %1 to %2, Y %3 to %4; its moves reach X %5 to %6, Y %7 to %8)</source>
        <translation>The program would leave the machine&apos;s soft limits (X %1 to %2, Y %3 to %4; its moves reach X %5 to %6, Y %7 to %8)</translation>
    </message>
    <message>
        <source>Nothing written: %1</source>
        <translation>Nothing written: %1</translation>
    </message>
    <message>
        <source>Compile Refused: program %1 has %2 values the functions cannot take; nothing compiled</source>
        <translation>Compile Refused: program %1 has %2 values the functions cannot take; nothing compiled</translation>
    </message>
    <message>
        <source>Removed what an earlier compile of %1 left, so that Download cannot send it: %2</source>
        <translation>Removed what an earlier compile of %1 left, so that Download cannot send it: %2</translation>
    </message>
    <message>
        <source>Program %1 has changes that are not saved: compiled as shown, its file %2 is as it was saved</source>
        <translation>Program %1 has changes that are not saved: compiled as shown, its file %2 is as it was saved</translation>
    </message>
    <message>
        <source>%1 (part %2 of %3)</source>
        <translation>%1 (part %2 of %3)</translation>
    </message>
    <message>
        <source>Choose a stored program</source>
        <translation>Choose a stored program</translation>
    </message>
    <message>
        <source>The job history cannot be read now: %1</source>
        <translation>The job history cannot be read now: %1</translation>
    </message>
    <message>
        <source>This run is not being recorded: %1. It is kept and written once the job history takes it.</source>
        <translation>This run is not being recorded: %1. It is kept and written once the job history takes it.</translation>
    </message>
    <message>
        <source>This run is recorded in the job history now.</source>
        <translation>This run is recorded in the job history now.</translation>
    </message>
    <message>
        <source>the job history file is locked by another program</source>
        <translation>the job history file is locked by another program</translation>
    </message>
    <message>
        <source>the job history file cannot be written</source>
        <translation>the job history file cannot be written</translation>
    </message>
    <message>
        <source>the disk of the job history is full</source>
        <translation>the disk of the job history is full</translation>
    </message>
    <message>
        <source>the job history file does not take the record (%1)</source>
        <translation>the job history file does not take the record (%1)</translation>
    </message>
    <message>
        <source>the job history cannot be written (%1)</source>
        <translation>the job history cannot be written (%1)</translation>
    </message>
    <message>
        <source>its &quot;%1&quot; is a %2, not a table</source>
        <translation>its &quot;%1&quot; is a %2, not a table</translation>
    </message>
    <message>
        <source>it holds other tables and no job history</source>
        <translation>it holds other tables and no job history</translation>
    </message>
    <message>
        <source>its table &quot;%1&quot; has no column &quot;%2&quot;</source>
        <translation>its table &quot;%1&quot; has no column &quot;%2&quot;</translation>
    </message>
    <message>
        <source>the file is no job history any more: %1</source>
        <translation>the file is no job history any more: %1</translation>
    </message>
    <message>
        <source>No open run %1 in the job history</source>
        <translation>No open run %1 in the job history</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>row %1 travels at Z %2, above the travel height Z %3 (%4)</source>
        <translation>row %1 travels at Z %2, above the travel height Z %3 (%4)</translation>
    </message>
    <message>
        <source>row %1 moves Z from %2 to %3 before a travel: down, where %4</source>
        <translation>row %1 moves Z from %2 to %3 before a travel: down, where %4</translation>
    </message>
    <message>
        <source>the travel and work heights must be numbers</source>
        <translation>the travel and work heights must be numbers</translation>
    </message>
    <message>
        <source>with +Z up the travel height (Z %1) must be above the work height (Z %2)</source>
        <translation>with +Z up the travel height (Z %1) must be above the work height (Z %2)</translation>
    </message>
    <message>
        <source>with +Z down the travel height (Z %1) must be below the work height (Z %2)</source>
        <translation>with +Z down the travel height (Z %1) must be below the work height (Z %2)</translation>
    </message>
    <message>
        <source>+Z is up</source>
        <translation>+Z is up</translation>
    </message>
    <message>
        <source>+Z is down</source>
        <translation>+Z is down</translation>
    </message>
    <message>
        <source>%1 values the functions cannot take (the first: row %2, Para%3: %4); nothing compiled</source>
        <translation>%1 values the functions cannot take (the first: row %2, Para%3: %4); nothing compiled</translation>
    </message>
</context>
<context>
    <name>RehearsalPanel</name>
    <message>
        <source>Rehearse</source>
        <translation>Rehearse</translation>
    </message>
    <message>
        <source>Runs the compiled program on a simulated controller at the speed factor beside it; nothing is sent to the machine</source>
        <translation>Runs the compiled program on a simulated controller at the speed factor beside it; nothing is sent to the machine</translation>
    </message>
    <message>
        <source>Rehearsal speed, times real time</source>
        <translation>Rehearsal speed, times real time</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Compile the program before rehearsing it</source>
        <translation>Compile the program before rehearsing it</translation>
    </message>
    <message>
        <source>Rehearsing %1 at %2× (nothing is sent to the machine)</source>
        <translation>Rehearsing %1 at %2× (nothing is sent to the machine)</translation>
    </message>
    <message>
        <source>Rehearsal of %1 ended: run time %2 (estimated %3), %4 finding(s)</source>
        <translation>Rehearsal of %1 ended: run time %2 (estimated %3), %4 finding(s)</translation>
    </message>
    <message>
        <source>Rehearsal of %1 cancelled</source>
        <translation>Rehearsal of %1 cancelled</translation>
    </message>
    <message>
        <source>Rehearsal of %1 stopped: the program did not end in time</source>
        <translation>Rehearsal of %1 stopped: the program did not end in time</translation>
    </message>
    <message>
        <source>Rehearsal of %1 could not run: %2</source>
        <translation>Rehearsal of %1 could not run: %2</translation>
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
    <name>StartFromRowAction</name>
    <message>
        <source>Start From Row</source>
        <translation>Start From Row</translation>
    </message>
    <message>
        <source>Write %1 to take the program up again at row %2 (%3 rows of way back: lift to Z %4, travel, plunge)? The original file is not changed.</source>
        <translation>Write %1 to take the program up again at row %2 (%3 rows of way back: lift to Z %4, travel, plunge)? The original file is not changed.</translation>
    </message>
    <message>
        <source>Save and compile the program before starting it from a row</source>
        <translation>Save and compile the program before starting it from a row</translation>
    </message>
    <message>
        <source>Choose the row to start from in the table</source>
        <translation>Choose the row to start from in the table</translation>
    </message>
    <message>
        <source>Cannot start %1 from row %2: %3</source>
        <translation>Cannot start %1 from row %2: %3</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>%1 written and compiled: it takes %2 up again at row %3; download and start it from its tab</source>
        <translation>%1 written and compiled: it takes %2 up again at row %3; download and start it from its tab</translation>
    </message>
    <message>
        <source>%1 was not started: the controller does not list it after the download</source>
        <translation>%1 was not started: the controller does not list it after the download</translation>
    </message>
    <message>
        <source>Builds a program that takes the job up again at the current row: the settings in force, a lift, a travel and a plunge, then the rest of the rows; once confirmed it is downloaded and started</source>
        <translation>Builds a program that takes the job up again at the current row: the settings in force, a lift, a travel and a plunge, then the rest of the rows; once confirmed it is downloaded and started</translation>
    </message>
    <message>
        <source>Take the program up again at row %1? %2 is written next to it (the original file is not changed), downloaded to the controller and started: the tool lifts to Z %3, travels to the row&apos;s start and plunges (%4 rows of way back, dashed violet in the preview).</source>
        <translation>Take the program up again at row %1? %2 is written next to it (the original file is not changed), downloaded to the controller and started: the tool lifts to Z %3, travels to the row&apos;s start and plunges (%4 rows of way back, dashed violet in the preview).</translation>
    </message>
    <message>
        <source>%1 is still being downloaded and started; cancel it first</source>
        <translation>%1 is still being downloaded and started; cancel it first</translation>
    </message>
    <message>
        <source>%1 was not started: the controller is not connected</source>
        <translation>%1 was not started: the controller is not connected</translation>
    </message>
    <message>
        <source>%1 was not started: another transfer to the controller is under way</source>
        <translation>%1 was not started: another transfer to the controller is under way</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Downloading %1 to take %2 up again at row %3</source>
        <translation>Downloading %1 to take %2 up again at row %3</translation>
    </message>
    <message>
        <source>%1 was not started: cancelled</source>
        <translation>%1 was not started: cancelled</translation>
    </message>
    <message>
        <source>%1 was not started: a stop was asked for</source>
        <translation>%1 was not started: a stop was asked for</translation>
    </message>
    <message>
        <source>%1 was not started: the download was ended</source>
        <translation>%1 was not started: the download was ended</translation>
    </message>
    <message>
        <source>%1 was not started: its download failed</source>
        <translation>%1 was not started: its download failed</translation>
    </message>
    <message>
        <source>Waiting for the controller to list %1</source>
        <translation>Waiting for the controller to list %1</translation>
    </message>
    <message>
        <source>%1 was not started: its tab is no longer the current one or was changed; start it from its tab</source>
        <translation>%1 was not started: its tab is no longer the current one or was changed; start it from its tab</translation>
    </message>
    <message>
        <source>%1 was not started: it cannot be chosen in the controller&apos;s program list</source>
        <translation>%1 was not started: it cannot be chosen in the controller&apos;s program list</translation>
    </message>
    <message>
        <source>%1 started: it takes %2 up again at row %3</source>
        <translation>%1 started: it takes %2 up again at row %3</translation>
    </message>
    <message>
        <source>The program&apos;s own moves disagree with the machine profile (%1, travel height Z %2): %3. Check the profile on the Machine page before you go on.</source>
        <translation>The program&apos;s own moves disagree with the machine profile (%1, travel height Z %2): %3. Check the profile on the Machine page before you go on.</translation>
    </message>
    <message>
        <source>%1 was not started: the link to the controller was down after its download</source>
        <translation>%1 was not started: the link to the controller was down after its download</translation>
    </message>
    <message>
        <source>%1 was not started: the link to the controller was down during its download</source>
        <translation>%1 was not started: the link to the controller was down during its download</translation>
    </message>
    <message>
        <source>%1 was not started: %2</source>
        <translation>%1 was not started: %2</translation>
    </message>
    <message>
        <source>the controller&apos;s state is not known</source>
        <translation>the controller&apos;s state is not known</translation>
    </message>
    <message>
        <source>the controller is running a program or an axis is moving</source>
        <translation>the controller is running a program or an axis is moving</translation>
    </message>
    <message>
        <source>the axes have moved since the way back was confirmed (it starts from X %1 Y %2 Z %3)</source>
        <translation>the axes have moved since the way back was confirmed (it starts from X %1 Y %2 Z %3)</translation>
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
        <source>Tab 2</source>
        <translation>Tab 2</translation>
    </message>
    <message>
        <source>页</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>All Stop</source>
        <translation>All Stop</translation>
    </message>
    <message>
        <source>Stops all three axes, any interpolation and a running program (Esc)</source>
        <translation>Stops all three axes, any interpolation and a running program (Esc)</translation>
    </message>
</context>
</TS>
