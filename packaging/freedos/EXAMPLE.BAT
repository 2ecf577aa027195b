@ECHO OFF
REM How a program that starts AUTHEN reads its verdict, for a batch file.
REM Run it in the product's folder, with AUTHEN and VERDICT on the PATH.
REM An old 314.159 must go first: a run that DOS never starts (too little
REM free memory) leaves the old file as it was.
IF EXIST 314.159 DEL 314.159
IF EXIST 314.159 GOTO NOTVERIFIED
REM No command tail, as the product runs it: launch mode. <NUL skips the key
REM prompt after a fatal error.
AUTHEN <NUL
VERDICT
REM Where even VERDICT could not start, the errorlevel is an older program's:
REM without a 314.159 of this run there is no verdict whatever it says.
IF NOT EXIST 314.159 GOTO NOTVERIFIED
IF ERRORLEVEL 2 GOTO INTACT
IF ERRORLEVEL 1 GOTO DAMAGED
:NOTVERIFIED
ECHO The support files were not verified.
GOTO END
:DAMAGED
ECHO A support file is damaged: install a fresh copy.
GOTO END
:INTACT
ECHO Every support file is intact.
REM Start the product here, e.g. PELLIX
:END
