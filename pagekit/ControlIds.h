#pragma once
// Control and command identifiers of the main window, named after the widgets
// and menu items they are. Portable: the frame's tables refer to them too.
enum ControlId : int {
  IDC_HintBar = 100,
  IDC_PageControl1 = 101,
  IDC_NavigationBar = 102,
  IDC_Banner = 103,
  IDC_Label14 = 105,  // banner: the update link (picture and caption), the help link
  IDC_Label23 = 107,
  IDC_TabSheet1 = 3000,  // the pages of PageControl1: IDC_TabSheet1 + page index

  // Home page values
  IDC_Label11 = 1011,  // number of definitions
  IDC_Label12 = 1012,  // date of the database
  IDC_Label13 = 1013,  // program version

  // Options page
  IDC_CH_AutoUpdate = 1201,
  IDC_CH_Autorun = 1202,
  IDC_CH_StartUpMin = 1203,
  IDC_CH_Min = 1204,
  IDC_CH_Alarm = 1205,
  IDC_CH_Confirm = 1206,
  IDC_CH_QScan = 1207,
  IDC_CH_NoAction = 1208,
  IDC_CH_Mtq = 1209,
  IDC_CH_Mtd = 1210,
  IDC_Button7 = 1211,       // "Apply Settings"
  IDC_Button8 = 1212,       // "Restore Settings"
  IDC_RemoveItem = 1213,    // "Remove Item" of the ignore manager
  IDC_GroupBox1 = 1214,     // "Infection file removal"
  IDC_PanelGeneral = 1220,
  IDC_PanelStartup = 1221,
  IDC_PanelIgnore = 1222,
  IDC_Description = 1223,
  IDC_Label37 = 1224,       // link "General Settings"
  IDC_Label36 = 1225,       // link "Startup Settings"
  IDC_Label41 = 1226,       // link "Ignore Manager"
  IDC_FlagImage = 1227,
  IDC_IgnoreHeading = 1228,
  IDC_DataFolder = 1229,    // where the settings, quarantine and backups are
  // The options page's "Scheduled scans" group (Startup Settings)
  IDC_ScheduleGroup = 1230,
  IDC_ScheduleList = 1231,
  IDC_ScheduleScan = 1232,            // Quick scan / Full scan
  IDC_ScheduleWhen = 1233,            // Daily / Weekly / At logon
  IDC_ScheduleDay = 1234,             // Monday ... Sunday
  IDC_ScheduleTime = 1235,            // HH:MM
  IDC_ScheduleRemoveFindings = 1236,
  IDC_ScheduleAdd = 1237,
  IDC_ScheduleRemove = 1238,
  IDC_CH_HideMicrosoft = 1239,

  // The navigation items' range; each item's number is in its line of the
  // page table (app/PageTable.h).
  IDM_FirstNavigationItem = 2000,
  IDM_LastNavigationItem = 2099,

  // Hidden "Help" menu
  IDM_Help2 = 2100,       // F1
  IDM_Dictionary1 = 2101,  // F3

  // Tray menu PMMain
  IDM_MainForm1 = 2200,          // Show
  IDM_Recommendtofriend1 = 2201,  // Tell To Friend
  IDM_HomePage1 = 2202,
  IDM_ContactUs1 = 2203,  // Technical Support
  IDM_GetHelp1 = 2204,
  IDM_CheckUpdate1 = 2205,
  IDM_ExitProgram1 = 2206,
  IDM_RestartAsAdministrator1 = 2207,  // only while not elevated

  // Banner menu PM1
  IDM_UserManual1 = 2300,
  IDM_HomePage2 = 2301,
  IDM_ContactUs2 = 2302,
  IDM_RestartAsAdministrator2 = 2303,  // only while not elevated

  // Quick-guide tool buttons
  IDM_ToolButton38 = 2400,
  IDM_ToolButton39,
  IDM_ToolButton40,
  IDM_ToolButton41,
  IDM_ToolButton42,
  IDM_ToolButton43,
  IDM_ToolButton44,
};
