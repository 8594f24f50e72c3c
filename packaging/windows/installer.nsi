; The Windows installer: a per-user install (no administrator rights) under the user's local
; programs folder, a Start-menu shortcut that carries the application's identifier as its
; application user model id, an entry in the user's installed-programs list, and an uninstaller
; that takes all of it away again. scripts/package-windows.sh passes the defines below.
;   makensis -DBIN_DIR=<folder of the built program> -DNOTICES=<copyright file> -DOUT_FILE=<setup.exe>
;            -DVERSION=<x.y.z> installer.nsi
; The program is 64-bit, and so is its installer.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware false

!define PRODUCT_NAME "Korvanta Rivo"
!define PUBLISHER "Korvanta Rivo Solutions"
!define APP_ID "tz.co.korvantarivo.desktop"
!define EXECUTABLE "korvanta-tech-desktop.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"

Name "${PRODUCT_NAME}"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT_NAME}"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT_NAME} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2025 ${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "${BIN_DIR}/${EXECUTABLE}"
  File "${BIN_DIR}/WebView2Loader.dll"
  File /oname=copyright.txt "${NOTICES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut is written by the helper, which gives it the application user model id.
  InitPluginsDir
  File /oname=$PLUGINSDIR\orvik_shortcut_tool.exe "${BIN_DIR}/orvik_shortcut_tool.exe"
  CreateDirectory "$SMPROGRAMS"
  ExecWait '"$PLUGINSDIR\orvik_shortcut_tool.exe" create "$SMPROGRAMS\${PRODUCT_NAME}.lnk" "$INSTDIR\${EXECUTABLE}" "${APP_ID}" "${PRODUCT_NAME}"' $0
  StrCmp $0 0 +2
    DetailPrint "The Start-menu shortcut could not be written ($0)"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXECUTABLE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
  Delete "$INSTDIR\${EXECUTABLE}"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\copyright.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The local programs folder goes too when nothing else is in it.
  RMDir "$LOCALAPPDATA\Programs"
  ; What the program kept for this user: the web engine's profile and the program's state.
  RMDir /r "$LOCALAPPDATA\${APP_ID}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
