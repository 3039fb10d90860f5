; The Windows installer, built by scripts/package-windows:
;   makensis -INPUTCHARSET UTF8 -DVERSION=<x.y.z> -DSTAGE=<staged files> \
;            -DINSTALLED_FILES=<Delete/RMDir list of them> -DOUTFILE=<setup.exe> vexling.nsi
; Per user: the program's data (%APPDATA%\vexling) and its autostart (HKCU Run) are per user
; already, so nothing needs an administrator; it installs into %LOCALAPPDATA%\Programs and
; registers under HKCU. /S installs silently; /AUTOSTART also selects "开机自动启动".
; A 64-bit installer for the 64-bit program: it also runs where only 64-bit Wine is installed.
Target amd64-unicode
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!macro REQUIRE NAME
  !ifndef ${NAME}
    !error "define ${NAME}"
  !endif
!macroend
!insertmacro REQUIRE VERSION
!insertmacro REQUIRE STAGE
!insertmacro REQUIRE INSTALLED_FILES
!insertmacro REQUIRE OUTFILE

!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexling"
; What the program's own autostart writes: the quoted path of the executable.
!define RUN_COMMAND '"$INSTDIR\vexling.exe"'

Name "Vexling"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Vexling"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Vexling"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Vexling ${VERSION} 安装程序"
VIAddVersionKey "CompanyName" "The Vexling developers"
VIAddVersionKey "LegalCopyright" "2026 The Vexling developers"

!define MUI_ICON "${STAGE}/vexling.ico"
!define MUI_UNICON "${STAGE}/vexling.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\vexling.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/copyright.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Vexling" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vexling.lnk" "$INSTDIR\vexling.exe" "" "$INSTDIR\vexling.ico"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vexling"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Vexling developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vexling.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "开机自动启动" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "Vexling" '${RUN_COMMAND}'
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecAutostart} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; The program may have set the value itself; another copy's value is left alone.
  ReadRegStr $0 HKCU "${RUN_KEY}" "Vexling"
  ${If} $0 == '${RUN_COMMAND}'
    DeleteRegValue HKCU "${RUN_KEY}" "Vexling"
  ${EndIf}
  Delete "$SMPROGRAMS\Vexling.lnk"
  !include "${INSTALLED_FILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: the user's own files in the folder stay. The data folder is not here.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
