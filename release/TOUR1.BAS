10 REM TOUR1: the inner planets
20 CLS : PRINT "Welcome to the Tavrel tour of the inner planets"
30 FOR P = 1 TO 4 : READ N$, D : PRINT N$; " lies"; D; "million km from the Sun" : NEXT P
40 DATA Mercury, 58, Venus, 108, Earth, 150, Mars, 228
50 END
