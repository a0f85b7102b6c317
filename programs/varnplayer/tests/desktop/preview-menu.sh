#!/usr/bin/env bash
# VarnPlayer: "多画面预览" chosen from the video window's context menu opens the preview and no
# context menu comes back over it.
source "$DESKTOP_LIB"
desk_begin
desk_open varnplayer "film\.mpg$" "$MORVANE_FIXTURES/desktop/film.mpg"
player=$DESK_PID video=$DESK_WINDOW
desk_click "$video" 100 100 3
menu=$(desk_wait_menu "$player") || desk_fail "a right click opened no context menu"
desk_shot menu
desk_click "$menu" 74 259  # "多画面预览"
desk_until 3 desk_ended_window "$menu" || desk_fail "the context menu stayed open"
sleep 1.5  # the pictures are grabbed one by one
desk_shot preview
again=$(desk_find_menu "$player") && desk_fail "a context menu opened again over the preview"
desk_expect_alive "$player"
desk_pass
