; The voice of the spoken lines: festival with the HTS voice
; cmu_us_slt_arctic_hts, read by text2wave before each line. Of what this HTS
; engine takes from here, only its speed matters: "-r" 0.95 speaks a little
; slower than the voice's own pace, calm without dragging; a recogniser hears
; it as well as the voice's own pace, and slower ones (0.9, 0.85) blur words
; for it (the README's sound section has the figures). Festival's
; Duration_Stretch does not reach the HTS engine, and it reads no pitch setting.
(voice_cmu_us_slt_arctic_hts)
(set! hts_engine_params (append hts_engine_params (list (list "-r" 0.95))))
