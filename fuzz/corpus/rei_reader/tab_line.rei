#REACTION_INTERFACE
$MOL_PER
 VOLUME
$WATER_SPECIES_MIT
 0.05
$RESIDUAL
 RECORD
$SOLE_INIT
 C_total 1 C_aC_b
END
$PCS_RENAME_PRE
 X * A / B exp C log D_w
$P_VLRENAME_INIT
 C_total 1 C_aC_b
END
$PCS_RENAME_PRE
 X * A / B exp C log D log10 E delta F poa F pow3 G 2.5 H
ENDE
$PGS_RENAME_POST
 YSTANT 20 E delta F pIT C_aC_b
END
$PCS_RENAME_PRE
 X * A / B exp C log D log10 E delta F poa F pow3 G 2.5 H
ENDE
$PCS_RENAME_POST
 YS



















































































































TANT 3
 CONSTANT 300
#REACTION_INTERFA VARIABLE
 Na+
 Cl-
#STOP
