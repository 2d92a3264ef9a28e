@echo off
rem Remote manager: opens a remote file in the page of irhost serve.
rem Drop a remote file onto this file, or run it with the file as its
rem argument; without one it opens the example file. Keep the window open
rem while you use the page: closing it stops the page.
setlocal
set "here=%~dp0"
set "file=%~1"
if "%file%"=="" set "file=%here%examples\living-room.remotes"
rem With the simulated transceiver beside irhost.exe, offer both of the
rem transceivers the example file uses. A real driver ignores this.
if exist "%here%tarvexdrv.dll" if not defined TARVEX_SIM_DEVICES set "TARVEX_SIM_DEVICES=Tarvex,Tarvex-2"
echo Opening "%file%" in your browser.
echo Keep this window open while you use the page; close it when you are done.
echo.
"%here%irhost.exe" serve "%file%"
if errorlevel 1 pause
