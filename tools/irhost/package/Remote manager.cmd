@echo off
rem Remote manager: opens a remote file in the page of irhost serve.
rem Drop a remote file onto this file, or run it with the file as its
rem argument. Without one it opens your own copy of the example file in the
rem folder "Remote manager" of your Documents (made on the first run), so
rem that the example beside this file stays as it was shipped. Keep the
rem window open while you use the page: closing it stops the page.
setlocal
set "here=%~dp0"
set "file=%~1"

rem Your own folder, made when it is needed: the example's copy, and the
rem simulator's learn queue.
set "mine=%USERPROFILE%\Documents"
if not exist "%mine%\" set "mine=%USERPROFILE%"
set "mine=%mine%\Remote manager"

if not "%file%"=="" goto chosen
call :ownfolder
if errorlevel 1 exit /b 1
set "file=%mine%\living-room.remotes"
if exist "%file%" goto chosen
copy "%here%examples\living-room.remotes" "%file%" >nul
if errorlevel 1 goto nocopy
echo Made your own copy of the example file: "%file%"
echo The example beside Remote manager stays as it was.
:chosen

rem With the simulated transceiver beside irhost.exe, offer both of the
rem transceivers the example file uses, and learn from a queue file in your
rem folder. A real driver ignores both.
if not exist "%here%tarvexdrv.dll" goto serve
if not defined TARVEX_SIM_DEVICES set "TARVEX_SIM_DEVICES=Tarvex,Tarvex-2"
if defined TARVEX_SIM_LEARN_QUEUE goto serve
call :ownfolder
if errorlevel 1 exit /b 1
set "TARVEX_SIM_LEARN_QUEUE=%mine%\learn-queue.txt"
if not exist "%TARVEX_SIM_LEARN_QUEUE%" copy "%here%examples\learn-queue.txt" "%TARVEX_SIM_LEARN_QUEUE%" >nul
echo The simulated transceiver is in use. A learn takes the first code of
echo "%TARVEX_SIM_LEARN_QUEUE%"
echo out of that file; add a line to it (in Notepad) to learn another.
:serve

echo.
echo Opening "%file%" in your browser.
echo Keep this window open while you use the page; close it when you are done.
echo.
"%here%irhost.exe" serve "%file%"
if errorlevel 1 pause
exit /b

rem The folder's path may hold parentheses, so what follows stands outside
rem any parenthesised block.
:ownfolder
if not exist "%mine%\" mkdir "%mine%" 2>nul
if exist "%mine%\" exit /b 0
echo Cannot make the folder "%mine%" for your own files.
echo Drop one of your own remote files onto Remote manager instead.
pause
exit /b 1

:nocopy
echo Cannot copy the example file into "%mine%".
pause
exit /b 1
