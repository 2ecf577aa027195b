10 REM TOUR2: the outer planets
20 CLS : PRINT "The outer planets, as PELLIX shows them"
30 FOR P = 1 TO 4 : READ N$, Y : PRINT N$; " circles the Sun in"; Y; "years" : NEXT P
40 DATA Jupiter, 12, Saturn, 29, Uranus, 84, Neptune, 165
50 END
