// The names of the input-event key codes that a key map may use. Generated
// by `bash board/key_names.sh > board/key_names.cpp` from the kernel's
// <linux/input-event-codes.h>; do not edit.
#include "board/keymap_file.h"

#include <linux/input-event-codes.h>

// Each name without its prefix and with a NUL after it, in the order of
// KEY_NAME_CODES.
const char KEY_NAME_TEXT[] =
#ifdef KEY_ESC
    "ESC\0"
#endif
#ifdef KEY_1
    "1\0"
#endif
#ifdef KEY_2
    "2\0"
#endif
#ifdef KEY_3
    "3\0"
#endif
#ifdef KEY_4
    "4\0"
#endif
#ifdef KEY_5
    "5\0"
#endif
#ifdef KEY_6
    "6\0"
#endif
#ifdef KEY_7
    "7\0"
#endif
#ifdef KEY_8
    "8\0"
#endif
#ifdef KEY_9
    "9\0"
#endif
#ifdef KEY_0
    "0\0"
#endif
#ifdef KEY_MINUS
    "MINUS\0"
#endif
#ifdef KEY_EQUAL
    "EQUAL\0"
#endif
#ifdef KEY_BACKSPACE
    "BACKSPACE\0"
#endif
#ifdef KEY_TAB
    "TAB\0"
#endif
#ifdef KEY_Q
    "Q\0"
#endif
#ifdef KEY_W
    "W\0"
#endif
#ifdef KEY_E
    "E\0"
#endif
#ifdef KEY_R
    "R\0"
#endif
#ifdef KEY_T
    "T\0"
#endif
#ifdef KEY_Y
    "Y\0"
#endif
#ifdef KEY_U
    "U\0"
#endif
#ifdef KEY_I
    "I\0"
#endif
#ifdef KEY_O
    "O\0"
#endif
#ifdef KEY_P
    "P\0"
#endif
#ifdef KEY_LEFTBRACE
    "LEFTBRACE\0"
#endif
#ifdef KEY_RIGHTBRACE
    "RIGHTBRACE\0"
#endif
#ifdef KEY_ENTER
    "ENTER\0"
#endif
#ifdef KEY_LEFTCTRL
    "LEFTCTRL\0"
#endif
#ifdef KEY_A
    "A\0"
#endif
#ifdef KEY_S
    "S\0"
#endif
#ifdef KEY_D
    "D\0"
#endif
#ifdef KEY_F
    "F\0"
#endif
#ifdef KEY_G
    "G\0"
#endif
#ifdef KEY_H
    "H\0"
#endif
#ifdef KEY_J
    "J\0"
#endif
#ifdef KEY_K
    "K\0"
#endif
#ifdef KEY_L
    "L\0"
#endif
#ifdef KEY_SEMICOLON
    "SEMICOLON\0"
#endif
#ifdef KEY_APOSTROPHE
    "APOSTROPHE\0"
#endif
#ifdef KEY_GRAVE
    "GRAVE\0"
#endif
#ifdef KEY_LEFTSHIFT
    "LEFTSHIFT\0"
#endif
#ifdef KEY_BACKSLASH
    "BACKSLASH\0"
#endif
#ifdef KEY_Z
    "Z\0"
#endif
#ifdef KEY_X
    "X\0"
#endif
#ifdef KEY_C
    "C\0"
#endif
#ifdef KEY_V
    "V\0"
#endif
#ifdef KEY_B
    "B\0"
#endif
#ifdef KEY_N
    "N\0"
#endif
#ifdef KEY_M
    "M\0"
#endif
#ifdef KEY_COMMA
    "COMMA\0"
#endif
#ifdef KEY_DOT
    "DOT\0"
#endif
#ifdef KEY_SLASH
    "SLASH\0"
#endif
#ifdef KEY_RIGHTSHIFT
    "RIGHTSHIFT\0"
#endif
#ifdef KEY_KPASTERISK
    "KPASTERISK\0"
#endif
#ifdef KEY_LEFTALT
    "LEFTALT\0"
#endif
#ifdef KEY_SPACE
    "SPACE\0"
#endif
#ifdef KEY_CAPSLOCK
    "CAPSLOCK\0"
#endif
#ifdef KEY_F1
    "F1\0"
#endif
#ifdef KEY_F2
    "F2\0"
#endif
#ifdef KEY_F3
    "F3\0"
#endif
#ifdef KEY_F4
    "F4\0"
#endif
#ifdef KEY_F5
    "F5\0"
#endif
#ifdef KEY_F6
    "F6\0"
#endif
#ifdef KEY_F7
    "F7\0"
#endif
#ifdef KEY_F8
    "F8\0"
#endif
#ifdef KEY_F9
    "F9\0"
#endif
#ifdef KEY_F10
    "F10\0"
#endif
#ifdef KEY_NUMLOCK
    "NUMLOCK\0"
#endif
#ifdef KEY_SCROLLLOCK
    "SCROLLLOCK\0"
#endif
#ifdef KEY_KP7
    "KP7\0"
#endif
#ifdef KEY_KP8
    "KP8\0"
#endif
#ifdef KEY_KP9
    "KP9\0"
#endif
#ifdef KEY_KPMINUS
    "KPMINUS\0"
#endif
#ifdef KEY_KP4
    "KP4\0"
#endif
#ifdef KEY_KP5
    "KP5\0"
#endif
#ifdef KEY_KP6
    "KP6\0"
#endif
#ifdef KEY_KPPLUS
    "KPPLUS\0"
#endif
#ifdef KEY_KP1
    "KP1\0"
#endif
#ifdef KEY_KP2
    "KP2\0"
#endif
#ifdef KEY_KP3
    "KP3\0"
#endif
#ifdef KEY_KP0
    "KP0\0"
#endif
#ifdef KEY_KPDOT
    "KPDOT\0"
#endif
#ifdef KEY_ZENKAKUHANKAKU
    "ZENKAKUHANKAKU\0"
#endif
#ifdef KEY_102ND
    "102ND\0"
#endif
#ifdef KEY_F11
    "F11\0"
#endif
#ifdef KEY_F12
    "F12\0"
#endif
#ifdef KEY_RO
    "RO\0"
#endif
#ifdef KEY_KATAKANA
    "KATAKANA\0"
#endif
#ifdef KEY_HIRAGANA
    "HIRAGANA\0"
#endif
#ifdef KEY_HENKAN
    "HENKAN\0"
#endif
#ifdef KEY_KATAKANAHIRAGANA
    "KATAKANAHIRAGANA\0"
#endif
#ifdef KEY_MUHENKAN
    "MUHENKAN\0"
#endif
#ifdef KEY_KPJPCOMMA
    "KPJPCOMMA\0"
#endif
#ifdef KEY_KPENTER
    "KPENTER\0"
#endif
#ifdef KEY_RIGHTCTRL
    "RIGHTCTRL\0"
#endif
#ifdef KEY_KPSLASH
    "KPSLASH\0"
#endif
#ifdef KEY_SYSRQ
    "SYSRQ\0"
#endif
#ifdef KEY_RIGHTALT
    "RIGHTALT\0"
#endif
#ifdef KEY_LINEFEED
    "LINEFEED\0"
#endif
#ifdef KEY_HOME
    "HOME\0"
#endif
#ifdef KEY_UP
    "UP\0"
#endif
#ifdef KEY_PAGEUP
    "PAGEUP\0"
#endif
#ifdef KEY_LEFT
    "LEFT\0"
#endif
#ifdef KEY_RIGHT
    "RIGHT\0"
#endif
#ifdef KEY_END
    "END\0"
#endif
#ifdef KEY_DOWN
    "DOWN\0"
#endif
#ifdef KEY_PAGEDOWN
    "PAGEDOWN\0"
#endif
#ifdef KEY_INSERT
    "INSERT\0"
#endif
#ifdef KEY_DELETE
    "DELETE\0"
#endif
#ifdef KEY_MACRO
    "MACRO\0"
#endif
#ifdef KEY_MUTE
    "MUTE\0"
#endif
#ifdef KEY_VOLUMEDOWN
    "VOLUMEDOWN\0"
#endif
#ifdef KEY_VOLUMEUP
    "VOLUMEUP\0"
#endif
#ifdef KEY_POWER
    "POWER\0"
#endif
#ifdef KEY_KPEQUAL
    "KPEQUAL\0"
#endif
#ifdef KEY_KPPLUSMINUS
    "KPPLUSMINUS\0"
#endif
#ifdef KEY_PAUSE
    "PAUSE\0"
#endif
#ifdef KEY_SCALE
    "SCALE\0"
#endif
#ifdef KEY_KPCOMMA
    "KPCOMMA\0"
#endif
#ifdef KEY_HANGEUL
    "HANGEUL\0"
#endif
#ifdef KEY_HANGUEL
    "HANGUEL\0"
#endif
#ifdef KEY_HANJA
    "HANJA\0"
#endif
#ifdef KEY_YEN
    "YEN\0"
#endif
#ifdef KEY_LEFTMETA
    "LEFTMETA\0"
#endif
#ifdef KEY_RIGHTMETA
    "RIGHTMETA\0"
#endif
#ifdef KEY_COMPOSE
    "COMPOSE\0"
#endif
#ifdef KEY_STOP
    "STOP\0"
#endif
#ifdef KEY_AGAIN
    "AGAIN\0"
#endif
#ifdef KEY_PROPS
    "PROPS\0"
#endif
#ifdef KEY_UNDO
    "UNDO\0"
#endif
#ifdef KEY_FRONT
    "FRONT\0"
#endif
#ifdef KEY_COPY
    "COPY\0"
#endif
#ifdef KEY_OPEN
    "OPEN\0"
#endif
#ifdef KEY_PASTE
    "PASTE\0"
#endif
#ifdef KEY_FIND
    "FIND\0"
#endif
#ifdef KEY_CUT
    "CUT\0"
#endif
#ifdef KEY_HELP
    "HELP\0"
#endif
#ifdef KEY_MENU
    "MENU\0"
#endif
#ifdef KEY_CALC
    "CALC\0"
#endif
#ifdef KEY_SETUP
    "SETUP\0"
#endif
#ifdef KEY_SLEEP
    "SLEEP\0"
#endif
#ifdef KEY_WAKEUP
    "WAKEUP\0"
#endif
#ifdef KEY_FILE
    "FILE\0"
#endif
#ifdef KEY_SENDFILE
    "SENDFILE\0"
#endif
#ifdef KEY_DELETEFILE
    "DELETEFILE\0"
#endif
#ifdef KEY_XFER
    "XFER\0"
#endif
#ifdef KEY_PROG1
    "PROG1\0"
#endif
#ifdef KEY_PROG2
    "PROG2\0"
#endif
#ifdef KEY_WWW
    "WWW\0"
#endif
#ifdef KEY_MSDOS
    "MSDOS\0"
#endif
#ifdef KEY_COFFEE
    "COFFEE\0"
#endif
#ifdef KEY_SCREENLOCK
    "SCREENLOCK\0"
#endif
#ifdef KEY_ROTATE_DISPLAY
    "ROTATE_DISPLAY\0"
#endif
#ifdef KEY_DIRECTION
    "DIRECTION\0"
#endif
#ifdef KEY_CYCLEWINDOWS
    "CYCLEWINDOWS\0"
#endif
#ifdef KEY_MAIL
    "MAIL\0"
#endif
#ifdef KEY_BOOKMARKS
    "BOOKMARKS\0"
#endif
#ifdef KEY_COMPUTER
    "COMPUTER\0"
#endif
#ifdef KEY_BACK
    "BACK\0"
#endif
#ifdef KEY_FORWARD
    "FORWARD\0"
#endif
#ifdef KEY_CLOSECD
    "CLOSECD\0"
#endif
#ifdef KEY_EJECTCD
    "EJECTCD\0"
#endif
#ifdef KEY_EJECTCLOSECD
    "EJECTCLOSECD\0"
#endif
#ifdef KEY_NEXTSONG
    "NEXTSONG\0"
#endif
#ifdef KEY_PLAYPAUSE
    "PLAYPAUSE\0"
#endif
#ifdef KEY_PREVIOUSSONG
    "PREVIOUSSONG\0"
#endif
#ifdef KEY_STOPCD
    "STOPCD\0"
#endif
#ifdef KEY_RECORD
    "RECORD\0"
#endif
#ifdef KEY_REWIND
    "REWIND\0"
#endif
#ifdef KEY_PHONE
    "PHONE\0"
#endif
#ifdef KEY_ISO
    "ISO\0"
#endif
#ifdef KEY_CONFIG
    "CONFIG\0"
#endif
#ifdef KEY_HOMEPAGE
    "HOMEPAGE\0"
#endif
#ifdef KEY_REFRESH
    "REFRESH\0"
#endif
#ifdef KEY_EXIT
    "EXIT\0"
#endif
#ifdef KEY_MOVE
    "MOVE\0"
#endif
#ifdef KEY_EDIT
    "EDIT\0"
#endif
#ifdef KEY_SCROLLUP
    "SCROLLUP\0"
#endif
#ifdef KEY_SCROLLDOWN
    "SCROLLDOWN\0"
#endif
#ifdef KEY_KPLEFTPAREN
    "KPLEFTPAREN\0"
#endif
#ifdef KEY_KPRIGHTPAREN
    "KPRIGHTPAREN\0"
#endif
#ifdef KEY_NEW
    "NEW\0"
#endif
#ifdef KEY_REDO
    "REDO\0"
#endif
#ifdef KEY_F13
    "F13\0"
#endif
#ifdef KEY_F14
    "F14\0"
#endif
#ifdef KEY_F15
    "F15\0"
#endif
#ifdef KEY_F16
    "F16\0"
#endif
#ifdef KEY_F17
    "F17\0"
#endif
#ifdef KEY_F18
    "F18\0"
#endif
#ifdef KEY_F19
    "F19\0"
#endif
#ifdef KEY_F20
    "F20\0"
#endif
#ifdef KEY_F21
    "F21\0"
#endif
#ifdef KEY_F22
    "F22\0"
#endif
#ifdef KEY_F23
    "F23\0"
#endif
#ifdef KEY_F24
    "F24\0"
#endif
#ifdef KEY_PLAYCD
    "PLAYCD\0"
#endif
#ifdef KEY_PAUSECD
    "PAUSECD\0"
#endif
#ifdef KEY_PROG3
    "PROG3\0"
#endif
#ifdef KEY_PROG4
    "PROG4\0"
#endif
#ifdef KEY_ALL_APPLICATIONS
    "ALL_APPLICATIONS\0"
#endif
#ifdef KEY_DASHBOARD
    "DASHBOARD\0"
#endif
#ifdef KEY_SUSPEND
    "SUSPEND\0"
#endif
#ifdef KEY_CLOSE
    "CLOSE\0"
#endif
#ifdef KEY_PLAY
    "PLAY\0"
#endif
#ifdef KEY_FASTFORWARD
    "FASTFORWARD\0"
#endif
#ifdef KEY_BASSBOOST
    "BASSBOOST\0"
#endif
#ifdef KEY_PRINT
    "PRINT\0"
#endif
#ifdef KEY_HP
    "HP\0"
#endif
#ifdef KEY_CAMERA
    "CAMERA\0"
#endif
#ifdef KEY_SOUND
    "SOUND\0"
#endif
#ifdef KEY_QUESTION
    "QUESTION\0"
#endif
#ifdef KEY_EMAIL
    "EMAIL\0"
#endif
#ifdef KEY_CHAT
    "CHAT\0"
#endif
#ifdef KEY_SEARCH
    "SEARCH\0"
#endif
#ifdef KEY_CONNECT
    "CONNECT\0"
#endif
#ifdef KEY_FINANCE
    "FINANCE\0"
#endif
#ifdef KEY_SPORT
    "SPORT\0"
#endif
#ifdef KEY_SHOP
    "SHOP\0"
#endif
#ifdef KEY_ALTERASE
    "ALTERASE\0"
#endif
#ifdef KEY_CANCEL
    "CANCEL\0"
#endif
#ifdef KEY_BRIGHTNESSDOWN
    "BRIGHTNESSDOWN\0"
#endif
#ifdef KEY_BRIGHTNESSUP
    "BRIGHTNESSUP\0"
#endif
#ifdef KEY_MEDIA
    "MEDIA\0"
#endif
#ifdef KEY_SWITCHVIDEOMODE
    "SWITCHVIDEOMODE\0"
#endif
#ifdef KEY_KBDILLUMTOGGLE
    "KBDILLUMTOGGLE\0"
#endif
#ifdef KEY_KBDILLUMDOWN
    "KBDILLUMDOWN\0"
#endif
#ifdef KEY_KBDILLUMUP
    "KBDILLUMUP\0"
#endif
#ifdef KEY_SEND
    "SEND\0"
#endif
#ifdef KEY_REPLY
    "REPLY\0"
#endif
#ifdef KEY_FORWARDMAIL
    "FORWARDMAIL\0"
#endif
#ifdef KEY_SAVE
    "SAVE\0"
#endif
#ifdef KEY_DOCUMENTS
    "DOCUMENTS\0"
#endif
#ifdef KEY_BATTERY
    "BATTERY\0"
#endif
#ifdef KEY_BLUETOOTH
    "BLUETOOTH\0"
#endif
#ifdef KEY_WLAN
    "WLAN\0"
#endif
#ifdef KEY_UWB
    "UWB\0"
#endif
#ifdef KEY_UNKNOWN
    "UNKNOWN\0"
#endif
#ifdef KEY_VIDEO_NEXT
    "VIDEO_NEXT\0"
#endif
#ifdef KEY_VIDEO_PREV
    "VIDEO_PREV\0"
#endif
#ifdef KEY_BRIGHTNESS_CYCLE
    "BRIGHTNESS_CYCLE\0"
#endif
#ifdef KEY_BRIGHTNESS_AUTO
    "BRIGHTNESS_AUTO\0"
#endif
#ifdef KEY_BRIGHTNESS_ZERO
    "BRIGHTNESS_ZERO\0"
#endif
#ifdef KEY_DISPLAY_OFF
    "DISPLAY_OFF\0"
#endif
#ifdef KEY_WWAN
    "WWAN\0"
#endif
#ifdef KEY_WIMAX
    "WIMAX\0"
#endif
#ifdef KEY_RFKILL
    "RFKILL\0"
#endif
#ifdef KEY_MICMUTE
    "MICMUTE\0"
#endif
#ifdef BTN_MISC
    "MISC\0"
#endif
#ifdef BTN_0
    "0\0"
#endif
#ifdef BTN_1
    "1\0"
#endif
#ifdef BTN_2
    "2\0"
#endif
#ifdef BTN_3
    "3\0"
#endif
#ifdef BTN_4
    "4\0"
#endif
#ifdef BTN_5
    "5\0"
#endif
#ifdef BTN_6
    "6\0"
#endif
#ifdef BTN_7
    "7\0"
#endif
#ifdef BTN_8
    "8\0"
#endif
#ifdef BTN_9
    "9\0"
#endif
#ifdef BTN_MOUSE
    "MOUSE\0"
#endif
#ifdef BTN_LEFT
    "LEFT\0"
#endif
#ifdef BTN_RIGHT
    "RIGHT\0"
#endif
#ifdef BTN_MIDDLE
    "MIDDLE\0"
#endif
#ifdef BTN_SIDE
    "SIDE\0"
#endif
#ifdef BTN_EXTRA
    "EXTRA\0"
#endif
#ifdef BTN_FORWARD
    "FORWARD\0"
#endif
#ifdef BTN_BACK
    "BACK\0"
#endif
#ifdef BTN_TASK
    "TASK\0"
#endif
#ifdef BTN_JOYSTICK
    "JOYSTICK\0"
#endif
#ifdef BTN_TRIGGER
    "TRIGGER\0"
#endif
#ifdef BTN_THUMB
    "THUMB\0"
#endif
#ifdef BTN_THUMB2
    "THUMB2\0"
#endif
#ifdef BTN_TOP
    "TOP\0"
#endif
#ifdef BTN_TOP2
    "TOP2\0"
#endif
#ifdef BTN_PINKIE
    "PINKIE\0"
#endif
#ifdef BTN_BASE
    "BASE\0"
#endif
#ifdef BTN_BASE2
    "BASE2\0"
#endif
#ifdef BTN_BASE3
    "BASE3\0"
#endif
#ifdef BTN_BASE4
    "BASE4\0"
#endif
#ifdef BTN_BASE5
    "BASE5\0"
#endif
#ifdef BTN_BASE6
    "BASE6\0"
#endif
#ifdef BTN_DEAD
    "DEAD\0"
#endif
#ifdef BTN_GAMEPAD
    "GAMEPAD\0"
#endif
#ifdef BTN_SOUTH
    "SOUTH\0"
#endif
#ifdef BTN_A
    "A\0"
#endif
#ifdef BTN_EAST
    "EAST\0"
#endif
#ifdef BTN_B
    "B\0"
#endif
#ifdef BTN_C
    "C\0"
#endif
#ifdef BTN_NORTH
    "NORTH\0"
#endif
#ifdef BTN_X
    "X\0"
#endif
#ifdef BTN_WEST
    "WEST\0"
#endif
#ifdef BTN_Y
    "Y\0"
#endif
#ifdef BTN_Z
    "Z\0"
#endif
#ifdef BTN_TL
    "TL\0"
#endif
#ifdef BTN_TR
    "TR\0"
#endif
#ifdef BTN_TL2
    "TL2\0"
#endif
#ifdef BTN_TR2
    "TR2\0"
#endif
#ifdef BTN_SELECT
    "SELECT\0"
#endif
#ifdef BTN_START
    "START\0"
#endif
#ifdef BTN_MODE
    "MODE\0"
#endif
#ifdef BTN_THUMBL
    "THUMBL\0"
#endif
#ifdef BTN_THUMBR
    "THUMBR\0"
#endif
#ifdef BTN_DIGI
    "DIGI\0"
#endif
#ifdef BTN_TOOL_PEN
    "TOOL_PEN\0"
#endif
#ifdef BTN_TOOL_RUBBER
    "TOOL_RUBBER\0"
#endif
#ifdef BTN_TOOL_BRUSH
    "TOOL_BRUSH\0"
#endif
#ifdef BTN_TOOL_PENCIL
    "TOOL_PENCIL\0"
#endif
#ifdef BTN_TOOL_AIRBRUSH
    "TOOL_AIRBRUSH\0"
#endif
#ifdef BTN_TOOL_FINGER
    "TOOL_FINGER\0"
#endif
#ifdef BTN_TOOL_MOUSE
    "TOOL_MOUSE\0"
#endif
#ifdef BTN_TOOL_LENS
    "TOOL_LENS\0"
#endif
#ifdef BTN_TOOL_QUINTTAP
    "TOOL_QUINTTAP\0"
#endif
#ifdef BTN_STYLUS3
    "STYLUS3\0"
#endif
#ifdef BTN_TOUCH
    "TOUCH\0"
#endif
#ifdef BTN_STYLUS
    "STYLUS\0"
#endif
#ifdef BTN_STYLUS2
    "STYLUS2\0"
#endif
#ifdef BTN_TOOL_DOUBLETAP
    "TOOL_DOUBLETAP\0"
#endif
#ifdef BTN_TOOL_TRIPLETAP
    "TOOL_TRIPLETAP\0"
#endif
#ifdef BTN_TOOL_QUADTAP
    "TOOL_QUADTAP\0"
#endif
#ifdef BTN_WHEEL
    "WHEEL\0"
#endif
#ifdef BTN_GEAR_DOWN
    "GEAR_DOWN\0"
#endif
#ifdef BTN_GEAR_UP
    "GEAR_UP\0"
#endif
#ifdef KEY_OK
    "OK\0"
#endif
#ifdef KEY_SELECT
    "SELECT\0"
#endif
#ifdef KEY_GOTO
    "GOTO\0"
#endif
#ifdef KEY_CLEAR
    "CLEAR\0"
#endif
#ifdef KEY_POWER2
    "POWER2\0"
#endif
#ifdef KEY_OPTION
    "OPTION\0"
#endif
#ifdef KEY_INFO
    "INFO\0"
#endif
#ifdef KEY_TIME
    "TIME\0"
#endif
#ifdef KEY_VENDOR
    "VENDOR\0"
#endif
#ifdef KEY_ARCHIVE
    "ARCHIVE\0"
#endif
#ifdef KEY_PROGRAM
    "PROGRAM\0"
#endif
#ifdef KEY_CHANNEL
    "CHANNEL\0"
#endif
#ifdef KEY_FAVORITES
    "FAVORITES\0"
#endif
#ifdef KEY_EPG
    "EPG\0"
#endif
#ifdef KEY_PVR
    "PVR\0"
#endif
#ifdef KEY_MHP
    "MHP\0"
#endif
#ifdef KEY_LANGUAGE
    "LANGUAGE\0"
#endif
#ifdef KEY_TITLE
    "TITLE\0"
#endif
#ifdef KEY_SUBTITLE
    "SUBTITLE\0"
#endif
#ifdef KEY_ANGLE
    "ANGLE\0"
#endif
#ifdef KEY_FULL_SCREEN
    "FULL_SCREEN\0"
#endif
#ifdef KEY_ZOOM
    "ZOOM\0"
#endif
#ifdef KEY_MODE
    "MODE\0"
#endif
#ifdef KEY_KEYBOARD
    "KEYBOARD\0"
#endif
#ifdef KEY_ASPECT_RATIO
    "ASPECT_RATIO\0"
#endif
#ifdef KEY_SCREEN
    "SCREEN\0"
#endif
#ifdef KEY_PC
    "PC\0"
#endif
#ifdef KEY_TV
    "TV\0"
#endif
#ifdef KEY_TV2
    "TV2\0"
#endif
#ifdef KEY_VCR
    "VCR\0"
#endif
#ifdef KEY_VCR2
    "VCR2\0"
#endif
#ifdef KEY_SAT
    "SAT\0"
#endif
#ifdef KEY_SAT2
    "SAT2\0"
#endif
#ifdef KEY_CD
    "CD\0"
#endif
#ifdef KEY_TAPE
    "TAPE\0"
#endif
#ifdef KEY_RADIO
    "RADIO\0"
#endif
#ifdef KEY_TUNER
    "TUNER\0"
#endif
#ifdef KEY_PLAYER
    "PLAYER\0"
#endif
#ifdef KEY_TEXT
    "TEXT\0"
#endif
#ifdef KEY_DVD
    "DVD\0"
#endif
#ifdef KEY_AUX
    "AUX\0"
#endif
#ifdef KEY_MP3
    "MP3\0"
#endif
#ifdef KEY_AUDIO
    "AUDIO\0"
#endif
#ifdef KEY_VIDEO
    "VIDEO\0"
#endif
#ifdef KEY_DIRECTORY
    "DIRECTORY\0"
#endif
#ifdef KEY_LIST
    "LIST\0"
#endif
#ifdef KEY_MEMO
    "MEMO\0"
#endif
#ifdef KEY_CALENDAR
    "CALENDAR\0"
#endif
#ifdef KEY_RED
    "RED\0"
#endif
#ifdef KEY_GREEN
    "GREEN\0"
#endif
#ifdef KEY_YELLOW
    "YELLOW\0"
#endif
#ifdef KEY_BLUE
    "BLUE\0"
#endif
#ifdef KEY_CHANNELUP
    "CHANNELUP\0"
#endif
#ifdef KEY_CHANNELDOWN
    "CHANNELDOWN\0"
#endif
#ifdef KEY_FIRST
    "FIRST\0"
#endif
#ifdef KEY_LAST
    "LAST\0"
#endif
#ifdef KEY_AB
    "AB\0"
#endif
#ifdef KEY_NEXT
    "NEXT\0"
#endif
#ifdef KEY_RESTART
    "RESTART\0"
#endif
#ifdef KEY_SLOW
    "SLOW\0"
#endif
#ifdef KEY_SHUFFLE
    "SHUFFLE\0"
#endif
#ifdef KEY_BREAK
    "BREAK\0"
#endif
#ifdef KEY_PREVIOUS
    "PREVIOUS\0"
#endif
#ifdef KEY_DIGITS
    "DIGITS\0"
#endif
#ifdef KEY_TEEN
    "TEEN\0"
#endif
#ifdef KEY_TWEN
    "TWEN\0"
#endif
#ifdef KEY_VIDEOPHONE
    "VIDEOPHONE\0"
#endif
#ifdef KEY_GAMES
    "GAMES\0"
#endif
#ifdef KEY_ZOOMIN
    "ZOOMIN\0"
#endif
#ifdef KEY_ZOOMOUT
    "ZOOMOUT\0"
#endif
#ifdef KEY_ZOOMRESET
    "ZOOMRESET\0"
#endif
#ifdef KEY_WORDPROCESSOR
    "WORDPROCESSOR\0"
#endif
#ifdef KEY_EDITOR
    "EDITOR\0"
#endif
#ifdef KEY_SPREADSHEET
    "SPREADSHEET\0"
#endif
#ifdef KEY_GRAPHICSEDITOR
    "GRAPHICSEDITOR\0"
#endif
#ifdef KEY_PRESENTATION
    "PRESENTATION\0"
#endif
#ifdef KEY_DATABASE
    "DATABASE\0"
#endif
#ifdef KEY_NEWS
    "NEWS\0"
#endif
#ifdef KEY_VOICEMAIL
    "VOICEMAIL\0"
#endif
#ifdef KEY_ADDRESSBOOK
    "ADDRESSBOOK\0"
#endif
#ifdef KEY_MESSENGER
    "MESSENGER\0"
#endif
#ifdef KEY_DISPLAYTOGGLE
    "DISPLAYTOGGLE\0"
#endif
#ifdef KEY_BRIGHTNESS_TOGGLE
    "BRIGHTNESS_TOGGLE\0"
#endif
#ifdef KEY_SPELLCHECK
    "SPELLCHECK\0"
#endif
#ifdef KEY_LOGOFF
    "LOGOFF\0"
#endif
#ifdef KEY_DOLLAR
    "DOLLAR\0"
#endif
#ifdef KEY_EURO
    "EURO\0"
#endif
#ifdef KEY_FRAMEBACK
    "FRAMEBACK\0"
#endif
#ifdef KEY_FRAMEFORWARD
    "FRAMEFORWARD\0"
#endif
#ifdef KEY_CONTEXT_MENU
    "CONTEXT_MENU\0"
#endif
#ifdef KEY_MEDIA_REPEAT
    "MEDIA_REPEAT\0"
#endif
#ifdef KEY_10CHANNELSUP
    "10CHANNELSUP\0"
#endif
#ifdef KEY_10CHANNELSDOWN
    "10CHANNELSDOWN\0"
#endif
#ifdef KEY_IMAGES
    "IMAGES\0"
#endif
#ifdef KEY_NOTIFICATION_CENTER
    "NOTIFICATION_CENTER\0"
#endif
#ifdef KEY_PICKUP_PHONE
    "PICKUP_PHONE\0"
#endif
#ifdef KEY_HANGUP_PHONE
    "HANGUP_PHONE\0"
#endif
#ifdef KEY_LINK_PHONE
    "LINK_PHONE\0"
#endif
#ifdef KEY_DEL_EOL
    "DEL_EOL\0"
#endif
#ifdef KEY_DEL_EOS
    "DEL_EOS\0"
#endif
#ifdef KEY_INS_LINE
    "INS_LINE\0"
#endif
#ifdef KEY_DEL_LINE
    "DEL_LINE\0"
#endif
#ifdef KEY_FN
    "FN\0"
#endif
#ifdef KEY_FN_ESC
    "FN_ESC\0"
#endif
#ifdef KEY_FN_F1
    "FN_F1\0"
#endif
#ifdef KEY_FN_F2
    "FN_F2\0"
#endif
#ifdef KEY_FN_F3
    "FN_F3\0"
#endif
#ifdef KEY_FN_F4
    "FN_F4\0"
#endif
#ifdef KEY_FN_F5
    "FN_F5\0"
#endif
#ifdef KEY_FN_F6
    "FN_F6\0"
#endif
#ifdef KEY_FN_F7
    "FN_F7\0"
#endif
#ifdef KEY_FN_F8
    "FN_F8\0"
#endif
#ifdef KEY_FN_F9
    "FN_F9\0"
#endif
#ifdef KEY_FN_F10
    "FN_F10\0"
#endif
#ifdef KEY_FN_F11
    "FN_F11\0"
#endif
#ifdef KEY_FN_F12
    "FN_F12\0"
#endif
#ifdef KEY_FN_1
    "FN_1\0"
#endif
#ifdef KEY_FN_2
    "FN_2\0"
#endif
#ifdef KEY_FN_D
    "FN_D\0"
#endif
#ifdef KEY_FN_E
    "FN_E\0"
#endif
#ifdef KEY_FN_F
    "FN_F\0"
#endif
#ifdef KEY_FN_S
    "FN_S\0"
#endif
#ifdef KEY_FN_B
    "FN_B\0"
#endif
#ifdef KEY_FN_RIGHT_SHIFT
    "FN_RIGHT_SHIFT\0"
#endif
#ifdef KEY_BRL_DOT1
    "BRL_DOT1\0"
#endif
#ifdef KEY_BRL_DOT2
    "BRL_DOT2\0"
#endif
#ifdef KEY_BRL_DOT3
    "BRL_DOT3\0"
#endif
#ifdef KEY_BRL_DOT4
    "BRL_DOT4\0"
#endif
#ifdef KEY_BRL_DOT5
    "BRL_DOT5\0"
#endif
#ifdef KEY_BRL_DOT6
    "BRL_DOT6\0"
#endif
#ifdef KEY_BRL_DOT7
    "BRL_DOT7\0"
#endif
#ifdef KEY_BRL_DOT8
    "BRL_DOT8\0"
#endif
#ifdef KEY_BRL_DOT9
    "BRL_DOT9\0"
#endif
#ifdef KEY_BRL_DOT10
    "BRL_DOT10\0"
#endif
#ifdef KEY_NUMERIC_0
    "NUMERIC_0\0"
#endif
#ifdef KEY_NUMERIC_1
    "NUMERIC_1\0"
#endif
#ifdef KEY_NUMERIC_2
    "NUMERIC_2\0"
#endif
#ifdef KEY_NUMERIC_3
    "NUMERIC_3\0"
#endif
#ifdef KEY_NUMERIC_4
    "NUMERIC_4\0"
#endif
#ifdef KEY_NUMERIC_5
    "NUMERIC_5\0"
#endif
#ifdef KEY_NUMERIC_6
    "NUMERIC_6\0"
#endif
#ifdef KEY_NUMERIC_7
    "NUMERIC_7\0"
#endif
#ifdef KEY_NUMERIC_8
    "NUMERIC_8\0"
#endif
#ifdef KEY_NUMERIC_9
    "NUMERIC_9\0"
#endif
#ifdef KEY_NUMERIC_STAR
    "NUMERIC_STAR\0"
#endif
#ifdef KEY_NUMERIC_POUND
    "NUMERIC_POUND\0"
#endif
#ifdef KEY_NUMERIC_A
    "NUMERIC_A\0"
#endif
#ifdef KEY_NUMERIC_B
    "NUMERIC_B\0"
#endif
#ifdef KEY_NUMERIC_C
    "NUMERIC_C\0"
#endif
#ifdef KEY_NUMERIC_D
    "NUMERIC_D\0"
#endif
#ifdef KEY_CAMERA_FOCUS
    "CAMERA_FOCUS\0"
#endif
#ifdef KEY_WPS_BUTTON
    "WPS_BUTTON\0"
#endif
#ifdef KEY_TOUCHPAD_TOGGLE
    "TOUCHPAD_TOGGLE\0"
#endif
#ifdef KEY_TOUCHPAD_ON
    "TOUCHPAD_ON\0"
#endif
#ifdef KEY_TOUCHPAD_OFF
    "TOUCHPAD_OFF\0"
#endif
#ifdef KEY_CAMERA_ZOOMIN
    "CAMERA_ZOOMIN\0"
#endif
#ifdef KEY_CAMERA_ZOOMOUT
    "CAMERA_ZOOMOUT\0"
#endif
#ifdef KEY_CAMERA_UP
    "CAMERA_UP\0"
#endif
#ifdef KEY_CAMERA_DOWN
    "CAMERA_DOWN\0"
#endif
#ifdef KEY_CAMERA_LEFT
    "CAMERA_LEFT\0"
#endif
#ifdef KEY_CAMERA_RIGHT
    "CAMERA_RIGHT\0"
#endif
#ifdef KEY_ATTENDANT_ON
    "ATTENDANT_ON\0"
#endif
#ifdef KEY_ATTENDANT_OFF
    "ATTENDANT_OFF\0"
#endif
#ifdef KEY_ATTENDANT_TOGGLE
    "ATTENDANT_TOGGLE\0"
#endif
#ifdef KEY_LIGHTS_TOGGLE
    "LIGHTS_TOGGLE\0"
#endif
#ifdef BTN_DPAD_UP
    "DPAD_UP\0"
#endif
#ifdef BTN_DPAD_DOWN
    "DPAD_DOWN\0"
#endif
#ifdef BTN_DPAD_LEFT
    "DPAD_LEFT\0"
#endif
#ifdef BTN_DPAD_RIGHT
    "DPAD_RIGHT\0"
#endif
#ifdef KEY_ALS_TOGGLE
    "ALS_TOGGLE\0"
#endif
#ifdef KEY_ROTATE_LOCK_TOGGLE
    "ROTATE_LOCK_TOGGLE\0"
#endif
#ifdef KEY_REFRESH_RATE_TOGGLE
    "REFRESH_RATE_TOGGLE\0"
#endif
#ifdef KEY_BUTTONCONFIG
    "BUTTONCONFIG\0"
#endif
#ifdef KEY_TASKMANAGER
    "TASKMANAGER\0"
#endif
#ifdef KEY_JOURNAL
    "JOURNAL\0"
#endif
#ifdef KEY_CONTROLPANEL
    "CONTROLPANEL\0"
#endif
#ifdef KEY_APPSELECT
    "APPSELECT\0"
#endif
#ifdef KEY_SCREENSAVER
    "SCREENSAVER\0"
#endif
#ifdef KEY_VOICECOMMAND
    "VOICECOMMAND\0"
#endif
#ifdef KEY_ASSISTANT
    "ASSISTANT\0"
#endif
#ifdef KEY_KBD_LAYOUT_NEXT
    "KBD_LAYOUT_NEXT\0"
#endif
#ifdef KEY_EMOJI_PICKER
    "EMOJI_PICKER\0"
#endif
#ifdef KEY_DICTATE
    "DICTATE\0"
#endif
#ifdef KEY_BRIGHTNESS_MIN
    "BRIGHTNESS_MIN\0"
#endif
#ifdef KEY_BRIGHTNESS_MAX
    "BRIGHTNESS_MAX\0"
#endif
#ifdef KEY_KBDINPUTASSIST_PREV
    "KBDINPUTASSIST_PREV\0"
#endif
#ifdef KEY_KBDINPUTASSIST_NEXT
    "KBDINPUTASSIST_NEXT\0"
#endif
#ifdef KEY_KBDINPUTASSIST_PREVGROUP
    "KBDINPUTASSIST_PREVGROUP\0"
#endif
#ifdef KEY_KBDINPUTASSIST_NEXTGROUP
    "KBDINPUTASSIST_NEXTGROUP\0"
#endif
#ifdef KEY_KBDINPUTASSIST_ACCEPT
    "KBDINPUTASSIST_ACCEPT\0"
#endif
#ifdef KEY_KBDINPUTASSIST_CANCEL
    "KBDINPUTASSIST_CANCEL\0"
#endif
#ifdef KEY_RIGHT_UP
    "RIGHT_UP\0"
#endif
#ifdef KEY_RIGHT_DOWN
    "RIGHT_DOWN\0"
#endif
#ifdef KEY_LEFT_UP
    "LEFT_UP\0"
#endif
#ifdef KEY_LEFT_DOWN
    "LEFT_DOWN\0"
#endif
#ifdef KEY_ROOT_MENU
    "ROOT_MENU\0"
#endif
#ifdef KEY_MEDIA_TOP_MENU
    "MEDIA_TOP_MENU\0"
#endif
#ifdef KEY_NUMERIC_11
    "NUMERIC_11\0"
#endif
#ifdef KEY_NUMERIC_12
    "NUMERIC_12\0"
#endif
#ifdef KEY_AUDIO_DESC
    "AUDIO_DESC\0"
#endif
#ifdef KEY_3D_MODE
    "3D_MODE\0"
#endif
#ifdef KEY_NEXT_FAVORITE
    "NEXT_FAVORITE\0"
#endif
#ifdef KEY_STOP_RECORD
    "STOP_RECORD\0"
#endif
#ifdef KEY_PAUSE_RECORD
    "PAUSE_RECORD\0"
#endif
#ifdef KEY_VOD
    "VOD\0"
#endif
#ifdef KEY_UNMUTE
    "UNMUTE\0"
#endif
#ifdef KEY_FASTREVERSE
    "FASTREVERSE\0"
#endif
#ifdef KEY_SLOWREVERSE
    "SLOWREVERSE\0"
#endif
#ifdef KEY_DATA
    "DATA\0"
#endif
#ifdef KEY_ONSCREEN_KEYBOARD
    "ONSCREEN_KEYBOARD\0"
#endif
#ifdef KEY_PRIVACY_SCREEN_TOGGLE
    "PRIVACY_SCREEN_TOGGLE\0"
#endif
#ifdef KEY_SELECTIVE_SCREENSHOT
    "SELECTIVE_SCREENSHOT\0"
#endif
#ifdef KEY_NEXT_ELEMENT
    "NEXT_ELEMENT\0"
#endif
#ifdef KEY_PREVIOUS_ELEMENT
    "PREVIOUS_ELEMENT\0"
#endif
#ifdef KEY_AUTOPILOT_ENGAGE_TOGGLE
    "AUTOPILOT_ENGAGE_TOGGLE\0"
#endif
#ifdef KEY_MARK_WAYPOINT
    "MARK_WAYPOINT\0"
#endif
#ifdef KEY_SOS
    "SOS\0"
#endif
#ifdef KEY_NAV_CHART
    "NAV_CHART\0"
#endif
#ifdef KEY_FISHING_CHART
    "FISHING_CHART\0"
#endif
#ifdef KEY_SINGLE_RANGE_RADAR
    "SINGLE_RANGE_RADAR\0"
#endif
#ifdef KEY_DUAL_RANGE_RADAR
    "DUAL_RANGE_RADAR\0"
#endif
#ifdef KEY_RADAR_OVERLAY
    "RADAR_OVERLAY\0"
#endif
#ifdef KEY_TRADITIONAL_SONAR
    "TRADITIONAL_SONAR\0"
#endif
#ifdef KEY_CLEARVU_SONAR
    "CLEARVU_SONAR\0"
#endif
#ifdef KEY_SIDEVU_SONAR
    "SIDEVU_SONAR\0"
#endif
#ifdef KEY_NAV_INFO
    "NAV_INFO\0"
#endif
#ifdef KEY_BRIGHTNESS_MENU
    "BRIGHTNESS_MENU\0"
#endif
#ifdef KEY_MACRO1
    "MACRO1\0"
#endif
#ifdef KEY_MACRO2
    "MACRO2\0"
#endif
#ifdef KEY_MACRO3
    "MACRO3\0"
#endif
#ifdef KEY_MACRO4
    "MACRO4\0"
#endif
#ifdef KEY_MACRO5
    "MACRO5\0"
#endif
#ifdef KEY_MACRO6
    "MACRO6\0"
#endif
#ifdef KEY_MACRO7
    "MACRO7\0"
#endif
#ifdef KEY_MACRO8
    "MACRO8\0"
#endif
#ifdef KEY_MACRO9
    "MACRO9\0"
#endif
#ifdef KEY_MACRO10
    "MACRO10\0"
#endif
#ifdef KEY_MACRO11
    "MACRO11\0"
#endif
#ifdef KEY_MACRO12
    "MACRO12\0"
#endif
#ifdef KEY_MACRO13
    "MACRO13\0"
#endif
#ifdef KEY_MACRO14
    "MACRO14\0"
#endif
#ifdef KEY_MACRO15
    "MACRO15\0"
#endif
#ifdef KEY_MACRO16
    "MACRO16\0"
#endif
#ifdef KEY_MACRO17
    "MACRO17\0"
#endif
#ifdef KEY_MACRO18
    "MACRO18\0"
#endif
#ifdef KEY_MACRO19
    "MACRO19\0"
#endif
#ifdef KEY_MACRO20
    "MACRO20\0"
#endif
#ifdef KEY_MACRO21
    "MACRO21\0"
#endif
#ifdef KEY_MACRO22
    "MACRO22\0"
#endif
#ifdef KEY_MACRO23
    "MACRO23\0"
#endif
#ifdef KEY_MACRO24
    "MACRO24\0"
#endif
#ifdef KEY_MACRO25
    "MACRO25\0"
#endif
#ifdef KEY_MACRO26
    "MACRO26\0"
#endif
#ifdef KEY_MACRO27
    "MACRO27\0"
#endif
#ifdef KEY_MACRO28
    "MACRO28\0"
#endif
#ifdef KEY_MACRO29
    "MACRO29\0"
#endif
#ifdef KEY_MACRO30
    "MACRO30\0"
#endif
#ifdef KEY_MACRO_RECORD_START
    "MACRO_RECORD_START\0"
#endif
#ifdef KEY_MACRO_RECORD_STOP
    "MACRO_RECORD_STOP\0"
#endif
#ifdef KEY_MACRO_PRESET_CYCLE
    "MACRO_PRESET_CYCLE\0"
#endif
#ifdef KEY_MACRO_PRESET1
    "MACRO_PRESET1\0"
#endif
#ifdef KEY_MACRO_PRESET2
    "MACRO_PRESET2\0"
#endif
#ifdef KEY_MACRO_PRESET3
    "MACRO_PRESET3\0"
#endif
#ifdef KEY_KBD_LCD_MENU1
    "KBD_LCD_MENU1\0"
#endif
#ifdef KEY_KBD_LCD_MENU2
    "KBD_LCD_MENU2\0"
#endif
#ifdef KEY_KBD_LCD_MENU3
    "KBD_LCD_MENU3\0"
#endif
#ifdef KEY_KBD_LCD_MENU4
    "KBD_LCD_MENU4\0"
#endif
#ifdef KEY_KBD_LCD_MENU5
    "KBD_LCD_MENU5\0"
#endif
#ifdef BTN_TRIGGER_HAPPY
    "TRIGGER_HAPPY\0"
#endif
#ifdef BTN_TRIGGER_HAPPY1
    "TRIGGER_HAPPY1\0"
#endif
#ifdef BTN_TRIGGER_HAPPY2
    "TRIGGER_HAPPY2\0"
#endif
#ifdef BTN_TRIGGER_HAPPY3
    "TRIGGER_HAPPY3\0"
#endif
#ifdef BTN_TRIGGER_HAPPY4
    "TRIGGER_HAPPY4\0"
#endif
#ifdef BTN_TRIGGER_HAPPY5
    "TRIGGER_HAPPY5\0"
#endif
#ifdef BTN_TRIGGER_HAPPY6
    "TRIGGER_HAPPY6\0"
#endif
#ifdef BTN_TRIGGER_HAPPY7
    "TRIGGER_HAPPY7\0"
#endif
#ifdef BTN_TRIGGER_HAPPY8
    "TRIGGER_HAPPY8\0"
#endif
#ifdef BTN_TRIGGER_HAPPY9
    "TRIGGER_HAPPY9\0"
#endif
#ifdef BTN_TRIGGER_HAPPY10
    "TRIGGER_HAPPY10\0"
#endif
#ifdef BTN_TRIGGER_HAPPY11
    "TRIGGER_HAPPY11\0"
#endif
#ifdef BTN_TRIGGER_HAPPY12
    "TRIGGER_HAPPY12\0"
#endif
#ifdef BTN_TRIGGER_HAPPY13
    "TRIGGER_HAPPY13\0"
#endif
#ifdef BTN_TRIGGER_HAPPY14
    "TRIGGER_HAPPY14\0"
#endif
#ifdef BTN_TRIGGER_HAPPY15
    "TRIGGER_HAPPY15\0"
#endif
#ifdef BTN_TRIGGER_HAPPY16
    "TRIGGER_HAPPY16\0"
#endif
#ifdef BTN_TRIGGER_HAPPY17
    "TRIGGER_HAPPY17\0"
#endif
#ifdef BTN_TRIGGER_HAPPY18
    "TRIGGER_HAPPY18\0"
#endif
#ifdef BTN_TRIGGER_HAPPY19
    "TRIGGER_HAPPY19\0"
#endif
#ifdef BTN_TRIGGER_HAPPY20
    "TRIGGER_HAPPY20\0"
#endif
#ifdef BTN_TRIGGER_HAPPY21
    "TRIGGER_HAPPY21\0"
#endif
#ifdef BTN_TRIGGER_HAPPY22
    "TRIGGER_HAPPY22\0"
#endif
#ifdef BTN_TRIGGER_HAPPY23
    "TRIGGER_HAPPY23\0"
#endif
#ifdef BTN_TRIGGER_HAPPY24
    "TRIGGER_HAPPY24\0"
#endif
#ifdef BTN_TRIGGER_HAPPY25
    "TRIGGER_HAPPY25\0"
#endif
#ifdef BTN_TRIGGER_HAPPY26
    "TRIGGER_HAPPY26\0"
#endif
#ifdef BTN_TRIGGER_HAPPY27
    "TRIGGER_HAPPY27\0"
#endif
#ifdef BTN_TRIGGER_HAPPY28
    "TRIGGER_HAPPY28\0"
#endif
#ifdef BTN_TRIGGER_HAPPY29
    "TRIGGER_HAPPY29\0"
#endif
#ifdef BTN_TRIGGER_HAPPY30
    "TRIGGER_HAPPY30\0"
#endif
#ifdef BTN_TRIGGER_HAPPY31
    "TRIGGER_HAPPY31\0"
#endif
#ifdef BTN_TRIGGER_HAPPY32
    "TRIGGER_HAPPY32\0"
#endif
#ifdef BTN_TRIGGER_HAPPY33
    "TRIGGER_HAPPY33\0"
#endif
#ifdef BTN_TRIGGER_HAPPY34
    "TRIGGER_HAPPY34\0"
#endif
#ifdef BTN_TRIGGER_HAPPY35
    "TRIGGER_HAPPY35\0"
#endif
#ifdef BTN_TRIGGER_HAPPY36
    "TRIGGER_HAPPY36\0"
#endif
#ifdef BTN_TRIGGER_HAPPY37
    "TRIGGER_HAPPY37\0"
#endif
#ifdef BTN_TRIGGER_HAPPY38
    "TRIGGER_HAPPY38\0"
#endif
#ifdef BTN_TRIGGER_HAPPY39
    "TRIGGER_HAPPY39\0"
#endif
#ifdef BTN_TRIGGER_HAPPY40
    "TRIGGER_HAPPY40\0"
#endif
    "";

#define K(name) uint16_t(name | (#name[0] == 'B' ? KEY_NAME_BUTTON : 0)),

const uint16_t KEY_NAME_CODES[] = {
#ifdef KEY_ESC
    K(KEY_ESC)
#endif
#ifdef KEY_1
    K(KEY_1)
#endif
#ifdef KEY_2
    K(KEY_2)
#endif
#ifdef KEY_3
    K(KEY_3)
#endif
#ifdef KEY_4
    K(KEY_4)
#endif
#ifdef KEY_5
    K(KEY_5)
#endif
#ifdef KEY_6
    K(KEY_6)
#endif
#ifdef KEY_7
    K(KEY_7)
#endif
#ifdef KEY_8
    K(KEY_8)
#endif
#ifdef KEY_9
    K(KEY_9)
#endif
#ifdef KEY_0
    K(KEY_0)
#endif
#ifdef KEY_MINUS
    K(KEY_MINUS)
#endif
#ifdef KEY_EQUAL
    K(KEY_EQUAL)
#endif
#ifdef KEY_BACKSPACE
    K(KEY_BACKSPACE)
#endif
#ifdef KEY_TAB
    K(KEY_TAB)
#endif
#ifdef KEY_Q
    K(KEY_Q)
#endif
#ifdef KEY_W
    K(KEY_W)
#endif
#ifdef KEY_E
    K(KEY_E)
#endif
#ifdef KEY_R
    K(KEY_R)
#endif
#ifdef KEY_T
    K(KEY_T)
#endif
#ifdef KEY_Y
    K(KEY_Y)
#endif
#ifdef KEY_U
    K(KEY_U)
#endif
#ifdef KEY_I
    K(KEY_I)
#endif
#ifdef KEY_O
    K(KEY_O)
#endif
#ifdef KEY_P
    K(KEY_P)
#endif
#ifdef KEY_LEFTBRACE
    K(KEY_LEFTBRACE)
#endif
#ifdef KEY_RIGHTBRACE
    K(KEY_RIGHTBRACE)
#endif
#ifdef KEY_ENTER
    K(KEY_ENTER)
#endif
#ifdef KEY_LEFTCTRL
    K(KEY_LEFTCTRL)
#endif
#ifdef KEY_A
    K(KEY_A)
#endif
#ifdef KEY_S
    K(KEY_S)
#endif
#ifdef KEY_D
    K(KEY_D)
#endif
#ifdef KEY_F
    K(KEY_F)
#endif
#ifdef KEY_G
    K(KEY_G)
#endif
#ifdef KEY_H
    K(KEY_H)
#endif
#ifdef KEY_J
    K(KEY_J)
#endif
#ifdef KEY_K
    K(KEY_K)
#endif
#ifdef KEY_L
    K(KEY_L)
#endif
#ifdef KEY_SEMICOLON
    K(KEY_SEMICOLON)
#endif
#ifdef KEY_APOSTROPHE
    K(KEY_APOSTROPHE)
#endif
#ifdef KEY_GRAVE
    K(KEY_GRAVE)
#endif
#ifdef KEY_LEFTSHIFT
    K(KEY_LEFTSHIFT)
#endif
#ifdef KEY_BACKSLASH
    K(KEY_BACKSLASH)
#endif
#ifdef KEY_Z
    K(KEY_Z)
#endif
#ifdef KEY_X
    K(KEY_X)
#endif
#ifdef KEY_C
    K(KEY_C)
#endif
#ifdef KEY_V
    K(KEY_V)
#endif
#ifdef KEY_B
    K(KEY_B)
#endif
#ifdef KEY_N
    K(KEY_N)
#endif
#ifdef KEY_M
    K(KEY_M)
#endif
#ifdef KEY_COMMA
    K(KEY_COMMA)
#endif
#ifdef KEY_DOT
    K(KEY_DOT)
#endif
#ifdef KEY_SLASH
    K(KEY_SLASH)
#endif
#ifdef KEY_RIGHTSHIFT
    K(KEY_RIGHTSHIFT)
#endif
#ifdef KEY_KPASTERISK
    K(KEY_KPASTERISK)
#endif
#ifdef KEY_LEFTALT
    K(KEY_LEFTALT)
#endif
#ifdef KEY_SPACE
    K(KEY_SPACE)
#endif
#ifdef KEY_CAPSLOCK
    K(KEY_CAPSLOCK)
#endif
#ifdef KEY_F1
    K(KEY_F1)
#endif
#ifdef KEY_F2
    K(KEY_F2)
#endif
#ifdef KEY_F3
    K(KEY_F3)
#endif
#ifdef KEY_F4
    K(KEY_F4)
#endif
#ifdef KEY_F5
    K(KEY_F5)
#endif
#ifdef KEY_F6
    K(KEY_F6)
#endif
#ifdef KEY_F7
    K(KEY_F7)
#endif
#ifdef KEY_F8
    K(KEY_F8)
#endif
#ifdef KEY_F9
    K(KEY_F9)
#endif
#ifdef KEY_F10
    K(KEY_F10)
#endif
#ifdef KEY_NUMLOCK
    K(KEY_NUMLOCK)
#endif
#ifdef KEY_SCROLLLOCK
    K(KEY_SCROLLLOCK)
#endif
#ifdef KEY_KP7
    K(KEY_KP7)
#endif
#ifdef KEY_KP8
    K(KEY_KP8)
#endif
#ifdef KEY_KP9
    K(KEY_KP9)
#endif
#ifdef KEY_KPMINUS
    K(KEY_KPMINUS)
#endif
#ifdef KEY_KP4
    K(KEY_KP4)
#endif
#ifdef KEY_KP5
    K(KEY_KP5)
#endif
#ifdef KEY_KP6
    K(KEY_KP6)
#endif
#ifdef KEY_KPPLUS
    K(KEY_KPPLUS)
#endif
#ifdef KEY_KP1
    K(KEY_KP1)
#endif
#ifdef KEY_KP2
    K(KEY_KP2)
#endif
#ifdef KEY_KP3
    K(KEY_KP3)
#endif
#ifdef KEY_KP0
    K(KEY_KP0)
#endif
#ifdef KEY_KPDOT
    K(KEY_KPDOT)
#endif
#ifdef KEY_ZENKAKUHANKAKU
    K(KEY_ZENKAKUHANKAKU)
#endif
#ifdef KEY_102ND
    K(KEY_102ND)
#endif
#ifdef KEY_F11
    K(KEY_F11)
#endif
#ifdef KEY_F12
    K(KEY_F12)
#endif
#ifdef KEY_RO
    K(KEY_RO)
#endif
#ifdef KEY_KATAKANA
    K(KEY_KATAKANA)
#endif
#ifdef KEY_HIRAGANA
    K(KEY_HIRAGANA)
#endif
#ifdef KEY_HENKAN
    K(KEY_HENKAN)
#endif
#ifdef KEY_KATAKANAHIRAGANA
    K(KEY_KATAKANAHIRAGANA)
#endif
#ifdef KEY_MUHENKAN
    K(KEY_MUHENKAN)
#endif
#ifdef KEY_KPJPCOMMA
    K(KEY_KPJPCOMMA)
#endif
#ifdef KEY_KPENTER
    K(KEY_KPENTER)
#endif
#ifdef KEY_RIGHTCTRL
    K(KEY_RIGHTCTRL)
#endif
#ifdef KEY_KPSLASH
    K(KEY_KPSLASH)
#endif
#ifdef KEY_SYSRQ
    K(KEY_SYSRQ)
#endif
#ifdef KEY_RIGHTALT
    K(KEY_RIGHTALT)
#endif
#ifdef KEY_LINEFEED
    K(KEY_LINEFEED)
#endif
#ifdef KEY_HOME
    K(KEY_HOME)
#endif
#ifdef KEY_UP
    K(KEY_UP)
#endif
#ifdef KEY_PAGEUP
    K(KEY_PAGEUP)
#endif
#ifdef KEY_LEFT
    K(KEY_LEFT)
#endif
#ifdef KEY_RIGHT
    K(KEY_RIGHT)
#endif
#ifdef KEY_END
    K(KEY_END)
#endif
#ifdef KEY_DOWN
    K(KEY_DOWN)
#endif
#ifdef KEY_PAGEDOWN
    K(KEY_PAGEDOWN)
#endif
#ifdef KEY_INSERT
    K(KEY_INSERT)
#endif
#ifdef KEY_DELETE
    K(KEY_DELETE)
#endif
#ifdef KEY_MACRO
    K(KEY_MACRO)
#endif
#ifdef KEY_MUTE
    K(KEY_MUTE)
#endif
#ifdef KEY_VOLUMEDOWN
    K(KEY_VOLUMEDOWN)
#endif
#ifdef KEY_VOLUMEUP
    K(KEY_VOLUMEUP)
#endif
#ifdef KEY_POWER
    K(KEY_POWER)
#endif
#ifdef KEY_KPEQUAL
    K(KEY_KPEQUAL)
#endif
#ifdef KEY_KPPLUSMINUS
    K(KEY_KPPLUSMINUS)
#endif
#ifdef KEY_PAUSE
    K(KEY_PAUSE)
#endif
#ifdef KEY_SCALE
    K(KEY_SCALE)
#endif
#ifdef KEY_KPCOMMA
    K(KEY_KPCOMMA)
#endif
#ifdef KEY_HANGEUL
    K(KEY_HANGEUL)
#endif
#ifdef KEY_HANGUEL
    K(KEY_HANGUEL)
#endif
#ifdef KEY_HANJA
    K(KEY_HANJA)
#endif
#ifdef KEY_YEN
    K(KEY_YEN)
#endif
#ifdef KEY_LEFTMETA
    K(KEY_LEFTMETA)
#endif
#ifdef KEY_RIGHTMETA
    K(KEY_RIGHTMETA)
#endif
#ifdef KEY_COMPOSE
    K(KEY_COMPOSE)
#endif
#ifdef KEY_STOP
    K(KEY_STOP)
#endif
#ifdef KEY_AGAIN
    K(KEY_AGAIN)
#endif
#ifdef KEY_PROPS
    K(KEY_PROPS)
#endif
#ifdef KEY_UNDO
    K(KEY_UNDO)
#endif
#ifdef KEY_FRONT
    K(KEY_FRONT)
#endif
#ifdef KEY_COPY
    K(KEY_COPY)
#endif
#ifdef KEY_OPEN
    K(KEY_OPEN)
#endif
#ifdef KEY_PASTE
    K(KEY_PASTE)
#endif
#ifdef KEY_FIND
    K(KEY_FIND)
#endif
#ifdef KEY_CUT
    K(KEY_CUT)
#endif
#ifdef KEY_HELP
    K(KEY_HELP)
#endif
#ifdef KEY_MENU
    K(KEY_MENU)
#endif
#ifdef KEY_CALC
    K(KEY_CALC)
#endif
#ifdef KEY_SETUP
    K(KEY_SETUP)
#endif
#ifdef KEY_SLEEP
    K(KEY_SLEEP)
#endif
#ifdef KEY_WAKEUP
    K(KEY_WAKEUP)
#endif
#ifdef KEY_FILE
    K(KEY_FILE)
#endif
#ifdef KEY_SENDFILE
    K(KEY_SENDFILE)
#endif
#ifdef KEY_DELETEFILE
    K(KEY_DELETEFILE)
#endif
#ifdef KEY_XFER
    K(KEY_XFER)
#endif
#ifdef KEY_PROG1
    K(KEY_PROG1)
#endif
#ifdef KEY_PROG2
    K(KEY_PROG2)
#endif
#ifdef KEY_WWW
    K(KEY_WWW)
#endif
#ifdef KEY_MSDOS
    K(KEY_MSDOS)
#endif
#ifdef KEY_COFFEE
    K(KEY_COFFEE)
#endif
#ifdef KEY_SCREENLOCK
    K(KEY_SCREENLOCK)
#endif
#ifdef KEY_ROTATE_DISPLAY
    K(KEY_ROTATE_DISPLAY)
#endif
#ifdef KEY_DIRECTION
    K(KEY_DIRECTION)
#endif
#ifdef KEY_CYCLEWINDOWS
    K(KEY_CYCLEWINDOWS)
#endif
#ifdef KEY_MAIL
    K(KEY_MAIL)
#endif
#ifdef KEY_BOOKMARKS
    K(KEY_BOOKMARKS)
#endif
#ifdef KEY_COMPUTER
    K(KEY_COMPUTER)
#endif
#ifdef KEY_BACK
    K(KEY_BACK)
#endif
#ifdef KEY_FORWARD
    K(KEY_FORWARD)
#endif
#ifdef KEY_CLOSECD
    K(KEY_CLOSECD)
#endif
#ifdef KEY_EJECTCD
    K(KEY_EJECTCD)
#endif
#ifdef KEY_EJECTCLOSECD
    K(KEY_EJECTCLOSECD)
#endif
#ifdef KEY_NEXTSONG
    K(KEY_NEXTSONG)
#endif
#ifdef KEY_PLAYPAUSE
    K(KEY_PLAYPAUSE)
#endif
#ifdef KEY_PREVIOUSSONG
    K(KEY_PREVIOUSSONG)
#endif
#ifdef KEY_STOPCD
    K(KEY_STOPCD)
#endif
#ifdef KEY_RECORD
    K(KEY_RECORD)
#endif
#ifdef KEY_REWIND
    K(KEY_REWIND)
#endif
#ifdef KEY_PHONE
    K(KEY_PHONE)
#endif
#ifdef KEY_ISO
    K(KEY_ISO)
#endif
#ifdef KEY_CONFIG
    K(KEY_CONFIG)
#endif
#ifdef KEY_HOMEPAGE
    K(KEY_HOMEPAGE)
#endif
#ifdef KEY_REFRESH
    K(KEY_REFRESH)
#endif
#ifdef KEY_EXIT
    K(KEY_EXIT)
#endif
#ifdef KEY_MOVE
    K(KEY_MOVE)
#endif
#ifdef KEY_EDIT
    K(KEY_EDIT)
#endif
#ifdef KEY_SCROLLUP
    K(KEY_SCROLLUP)
#endif
#ifdef KEY_SCROLLDOWN
    K(KEY_SCROLLDOWN)
#endif
#ifdef KEY_KPLEFTPAREN
    K(KEY_KPLEFTPAREN)
#endif
#ifdef KEY_KPRIGHTPAREN
    K(KEY_KPRIGHTPAREN)
#endif
#ifdef KEY_NEW
    K(KEY_NEW)
#endif
#ifdef KEY_REDO
    K(KEY_REDO)
#endif
#ifdef KEY_F13
    K(KEY_F13)
#endif
#ifdef KEY_F14
    K(KEY_F14)
#endif
#ifdef KEY_F15
    K(KEY_F15)
#endif
#ifdef KEY_F16
    K(KEY_F16)
#endif
#ifdef KEY_F17
    K(KEY_F17)
#endif
#ifdef KEY_F18
    K(KEY_F18)
#endif
#ifdef KEY_F19
    K(KEY_F19)
#endif
#ifdef KEY_F20
    K(KEY_F20)
#endif
#ifdef KEY_F21
    K(KEY_F21)
#endif
#ifdef KEY_F22
    K(KEY_F22)
#endif
#ifdef KEY_F23
    K(KEY_F23)
#endif
#ifdef KEY_F24
    K(KEY_F24)
#endif
#ifdef KEY_PLAYCD
    K(KEY_PLAYCD)
#endif
#ifdef KEY_PAUSECD
    K(KEY_PAUSECD)
#endif
#ifdef KEY_PROG3
    K(KEY_PROG3)
#endif
#ifdef KEY_PROG4
    K(KEY_PROG4)
#endif
#ifdef KEY_ALL_APPLICATIONS
    K(KEY_ALL_APPLICATIONS)
#endif
#ifdef KEY_DASHBOARD
    K(KEY_DASHBOARD)
#endif
#ifdef KEY_SUSPEND
    K(KEY_SUSPEND)
#endif
#ifdef KEY_CLOSE
    K(KEY_CLOSE)
#endif
#ifdef KEY_PLAY
    K(KEY_PLAY)
#endif
#ifdef KEY_FASTFORWARD
    K(KEY_FASTFORWARD)
#endif
#ifdef KEY_BASSBOOST
    K(KEY_BASSBOOST)
#endif
#ifdef KEY_PRINT
    K(KEY_PRINT)
#endif
#ifdef KEY_HP
    K(KEY_HP)
#endif
#ifdef KEY_CAMERA
    K(KEY_CAMERA)
#endif
#ifdef KEY_SOUND
    K(KEY_SOUND)
#endif
#ifdef KEY_QUESTION
    K(KEY_QUESTION)
#endif
#ifdef KEY_EMAIL
    K(KEY_EMAIL)
#endif
#ifdef KEY_CHAT
    K(KEY_CHAT)
#endif
#ifdef KEY_SEARCH
    K(KEY_SEARCH)
#endif
#ifdef KEY_CONNECT
    K(KEY_CONNECT)
#endif
#ifdef KEY_FINANCE
    K(KEY_FINANCE)
#endif
#ifdef KEY_SPORT
    K(KEY_SPORT)
#endif
#ifdef KEY_SHOP
    K(KEY_SHOP)
#endif
#ifdef KEY_ALTERASE
    K(KEY_ALTERASE)
#endif
#ifdef KEY_CANCEL
    K(KEY_CANCEL)
#endif
#ifdef KEY_BRIGHTNESSDOWN
    K(KEY_BRIGHTNESSDOWN)
#endif
#ifdef KEY_BRIGHTNESSUP
    K(KEY_BRIGHTNESSUP)
#endif
#ifdef KEY_MEDIA
    K(KEY_MEDIA)
#endif
#ifdef KEY_SWITCHVIDEOMODE
    K(KEY_SWITCHVIDEOMODE)
#endif
#ifdef KEY_KBDILLUMTOGGLE
    K(KEY_KBDILLUMTOGGLE)
#endif
#ifdef KEY_KBDILLUMDOWN
    K(KEY_KBDILLUMDOWN)
#endif
#ifdef KEY_KBDILLUMUP
    K(KEY_KBDILLUMUP)
#endif
#ifdef KEY_SEND
    K(KEY_SEND)
#endif
#ifdef KEY_REPLY
    K(KEY_REPLY)
#endif
#ifdef KEY_FORWARDMAIL
    K(KEY_FORWARDMAIL)
#endif
#ifdef KEY_SAVE
    K(KEY_SAVE)
#endif
#ifdef KEY_DOCUMENTS
    K(KEY_DOCUMENTS)
#endif
#ifdef KEY_BATTERY
    K(KEY_BATTERY)
#endif
#ifdef KEY_BLUETOOTH
    K(KEY_BLUETOOTH)
#endif
#ifdef KEY_WLAN
    K(KEY_WLAN)
#endif
#ifdef KEY_UWB
    K(KEY_UWB)
#endif
#ifdef KEY_UNKNOWN
    K(KEY_UNKNOWN)
#endif
#ifdef KEY_VIDEO_NEXT
    K(KEY_VIDEO_NEXT)
#endif
#ifdef KEY_VIDEO_PREV
    K(KEY_VIDEO_PREV)
#endif
#ifdef KEY_BRIGHTNESS_CYCLE
    K(KEY_BRIGHTNESS_CYCLE)
#endif
#ifdef KEY_BRIGHTNESS_AUTO
    K(KEY_BRIGHTNESS_AUTO)
#endif
#ifdef KEY_BRIGHTNESS_ZERO
    K(KEY_BRIGHTNESS_ZERO)
#endif
#ifdef KEY_DISPLAY_OFF
    K(KEY_DISPLAY_OFF)
#endif
#ifdef KEY_WWAN
    K(KEY_WWAN)
#endif
#ifdef KEY_WIMAX
    K(KEY_WIMAX)
#endif
#ifdef KEY_RFKILL
    K(KEY_RFKILL)
#endif
#ifdef KEY_MICMUTE
    K(KEY_MICMUTE)
#endif
#ifdef BTN_MISC
    K(BTN_MISC)
#endif
#ifdef BTN_0
    K(BTN_0)
#endif
#ifdef BTN_1
    K(BTN_1)
#endif
#ifdef BTN_2
    K(BTN_2)
#endif
#ifdef BTN_3
    K(BTN_3)
#endif
#ifdef BTN_4
    K(BTN_4)
#endif
#ifdef BTN_5
    K(BTN_5)
#endif
#ifdef BTN_6
    K(BTN_6)
#endif
#ifdef BTN_7
    K(BTN_7)
#endif
#ifdef BTN_8
    K(BTN_8)
#endif
#ifdef BTN_9
    K(BTN_9)
#endif
#ifdef BTN_MOUSE
    K(BTN_MOUSE)
#endif
#ifdef BTN_LEFT
    K(BTN_LEFT)
#endif
#ifdef BTN_RIGHT
    K(BTN_RIGHT)
#endif
#ifdef BTN_MIDDLE
    K(BTN_MIDDLE)
#endif
#ifdef BTN_SIDE
    K(BTN_SIDE)
#endif
#ifdef BTN_EXTRA
    K(BTN_EXTRA)
#endif
#ifdef BTN_FORWARD
    K(BTN_FORWARD)
#endif
#ifdef BTN_BACK
    K(BTN_BACK)
#endif
#ifdef BTN_TASK
    K(BTN_TASK)
#endif
#ifdef BTN_JOYSTICK
    K(BTN_JOYSTICK)
#endif
#ifdef BTN_TRIGGER
    K(BTN_TRIGGER)
#endif
#ifdef BTN_THUMB
    K(BTN_THUMB)
#endif
#ifdef BTN_THUMB2
    K(BTN_THUMB2)
#endif
#ifdef BTN_TOP
    K(BTN_TOP)
#endif
#ifdef BTN_TOP2
    K(BTN_TOP2)
#endif
#ifdef BTN_PINKIE
    K(BTN_PINKIE)
#endif
#ifdef BTN_BASE
    K(BTN_BASE)
#endif
#ifdef BTN_BASE2
    K(BTN_BASE2)
#endif
#ifdef BTN_BASE3
    K(BTN_BASE3)
#endif
#ifdef BTN_BASE4
    K(BTN_BASE4)
#endif
#ifdef BTN_BASE5
    K(BTN_BASE5)
#endif
#ifdef BTN_BASE6
    K(BTN_BASE6)
#endif
#ifdef BTN_DEAD
    K(BTN_DEAD)
#endif
#ifdef BTN_GAMEPAD
    K(BTN_GAMEPAD)
#endif
#ifdef BTN_SOUTH
    K(BTN_SOUTH)
#endif
#ifdef BTN_A
    K(BTN_A)
#endif
#ifdef BTN_EAST
    K(BTN_EAST)
#endif
#ifdef BTN_B
    K(BTN_B)
#endif
#ifdef BTN_C
    K(BTN_C)
#endif
#ifdef BTN_NORTH
    K(BTN_NORTH)
#endif
#ifdef BTN_X
    K(BTN_X)
#endif
#ifdef BTN_WEST
    K(BTN_WEST)
#endif
#ifdef BTN_Y
    K(BTN_Y)
#endif
#ifdef BTN_Z
    K(BTN_Z)
#endif
#ifdef BTN_TL
    K(BTN_TL)
#endif
#ifdef BTN_TR
    K(BTN_TR)
#endif
#ifdef BTN_TL2
    K(BTN_TL2)
#endif
#ifdef BTN_TR2
    K(BTN_TR2)
#endif
#ifdef BTN_SELECT
    K(BTN_SELECT)
#endif
#ifdef BTN_START
    K(BTN_START)
#endif
#ifdef BTN_MODE
    K(BTN_MODE)
#endif
#ifdef BTN_THUMBL
    K(BTN_THUMBL)
#endif
#ifdef BTN_THUMBR
    K(BTN_THUMBR)
#endif
#ifdef BTN_DIGI
    K(BTN_DIGI)
#endif
#ifdef BTN_TOOL_PEN
    K(BTN_TOOL_PEN)
#endif
#ifdef BTN_TOOL_RUBBER
    K(BTN_TOOL_RUBBER)
#endif
#ifdef BTN_TOOL_BRUSH
    K(BTN_TOOL_BRUSH)
#endif
#ifdef BTN_TOOL_PENCIL
    K(BTN_TOOL_PENCIL)
#endif
#ifdef BTN_TOOL_AIRBRUSH
    K(BTN_TOOL_AIRBRUSH)
#endif
#ifdef BTN_TOOL_FINGER
    K(BTN_TOOL_FINGER)
#endif
#ifdef BTN_TOOL_MOUSE
    K(BTN_TOOL_MOUSE)
#endif
#ifdef BTN_TOOL_LENS
    K(BTN_TOOL_LENS)
#endif
#ifdef BTN_TOOL_QUINTTAP
    K(BTN_TOOL_QUINTTAP)
#endif
#ifdef BTN_STYLUS3
    K(BTN_STYLUS3)
#endif
#ifdef BTN_TOUCH
    K(BTN_TOUCH)
#endif
#ifdef BTN_STYLUS
    K(BTN_STYLUS)
#endif
#ifdef BTN_STYLUS2
    K(BTN_STYLUS2)
#endif
#ifdef BTN_TOOL_DOUBLETAP
    K(BTN_TOOL_DOUBLETAP)
#endif
#ifdef BTN_TOOL_TRIPLETAP
    K(BTN_TOOL_TRIPLETAP)
#endif
#ifdef BTN_TOOL_QUADTAP
    K(BTN_TOOL_QUADTAP)
#endif
#ifdef BTN_WHEEL
    K(BTN_WHEEL)
#endif
#ifdef BTN_GEAR_DOWN
    K(BTN_GEAR_DOWN)
#endif
#ifdef BTN_GEAR_UP
    K(BTN_GEAR_UP)
#endif
#ifdef KEY_OK
    K(KEY_OK)
#endif
#ifdef KEY_SELECT
    K(KEY_SELECT)
#endif
#ifdef KEY_GOTO
    K(KEY_GOTO)
#endif
#ifdef KEY_CLEAR
    K(KEY_CLEAR)
#endif
#ifdef KEY_POWER2
    K(KEY_POWER2)
#endif
#ifdef KEY_OPTION
    K(KEY_OPTION)
#endif
#ifdef KEY_INFO
    K(KEY_INFO)
#endif
#ifdef KEY_TIME
    K(KEY_TIME)
#endif
#ifdef KEY_VENDOR
    K(KEY_VENDOR)
#endif
#ifdef KEY_ARCHIVE
    K(KEY_ARCHIVE)
#endif
#ifdef KEY_PROGRAM
    K(KEY_PROGRAM)
#endif
#ifdef KEY_CHANNEL
    K(KEY_CHANNEL)
#endif
#ifdef KEY_FAVORITES
    K(KEY_FAVORITES)
#endif
#ifdef KEY_EPG
    K(KEY_EPG)
#endif
#ifdef KEY_PVR
    K(KEY_PVR)
#endif
#ifdef KEY_MHP
    K(KEY_MHP)
#endif
#ifdef KEY_LANGUAGE
    K(KEY_LANGUAGE)
#endif
#ifdef KEY_TITLE
    K(KEY_TITLE)
#endif
#ifdef KEY_SUBTITLE
    K(KEY_SUBTITLE)
#endif
#ifdef KEY_ANGLE
    K(KEY_ANGLE)
#endif
#ifdef KEY_FULL_SCREEN
    K(KEY_FULL_SCREEN)
#endif
#ifdef KEY_ZOOM
    K(KEY_ZOOM)
#endif
#ifdef KEY_MODE
    K(KEY_MODE)
#endif
#ifdef KEY_KEYBOARD
    K(KEY_KEYBOARD)
#endif
#ifdef KEY_ASPECT_RATIO
    K(KEY_ASPECT_RATIO)
#endif
#ifdef KEY_SCREEN
    K(KEY_SCREEN)
#endif
#ifdef KEY_PC
    K(KEY_PC)
#endif
#ifdef KEY_TV
    K(KEY_TV)
#endif
#ifdef KEY_TV2
    K(KEY_TV2)
#endif
#ifdef KEY_VCR
    K(KEY_VCR)
#endif
#ifdef KEY_VCR2
    K(KEY_VCR2)
#endif
#ifdef KEY_SAT
    K(KEY_SAT)
#endif
#ifdef KEY_SAT2
    K(KEY_SAT2)
#endif
#ifdef KEY_CD
    K(KEY_CD)
#endif
#ifdef KEY_TAPE
    K(KEY_TAPE)
#endif
#ifdef KEY_RADIO
    K(KEY_RADIO)
#endif
#ifdef KEY_TUNER
    K(KEY_TUNER)
#endif
#ifdef KEY_PLAYER
    K(KEY_PLAYER)
#endif
#ifdef KEY_TEXT
    K(KEY_TEXT)
#endif
#ifdef KEY_DVD
    K(KEY_DVD)
#endif
#ifdef KEY_AUX
    K(KEY_AUX)
#endif
#ifdef KEY_MP3
    K(KEY_MP3)
#endif
#ifdef KEY_AUDIO
    K(KEY_AUDIO)
#endif
#ifdef KEY_VIDEO
    K(KEY_VIDEO)
#endif
#ifdef KEY_DIRECTORY
    K(KEY_DIRECTORY)
#endif
#ifdef KEY_LIST
    K(KEY_LIST)
#endif
#ifdef KEY_MEMO
    K(KEY_MEMO)
#endif
#ifdef KEY_CALENDAR
    K(KEY_CALENDAR)
#endif
#ifdef KEY_RED
    K(KEY_RED)
#endif
#ifdef KEY_GREEN
    K(KEY_GREEN)
#endif
#ifdef KEY_YELLOW
    K(KEY_YELLOW)
#endif
#ifdef KEY_BLUE
    K(KEY_BLUE)
#endif
#ifdef KEY_CHANNELUP
    K(KEY_CHANNELUP)
#endif
#ifdef KEY_CHANNELDOWN
    K(KEY_CHANNELDOWN)
#endif
#ifdef KEY_FIRST
    K(KEY_FIRST)
#endif
#ifdef KEY_LAST
    K(KEY_LAST)
#endif
#ifdef KEY_AB
    K(KEY_AB)
#endif
#ifdef KEY_NEXT
    K(KEY_NEXT)
#endif
#ifdef KEY_RESTART
    K(KEY_RESTART)
#endif
#ifdef KEY_SLOW
    K(KEY_SLOW)
#endif
#ifdef KEY_SHUFFLE
    K(KEY_SHUFFLE)
#endif
#ifdef KEY_BREAK
    K(KEY_BREAK)
#endif
#ifdef KEY_PREVIOUS
    K(KEY_PREVIOUS)
#endif
#ifdef KEY_DIGITS
    K(KEY_DIGITS)
#endif
#ifdef KEY_TEEN
    K(KEY_TEEN)
#endif
#ifdef KEY_TWEN
    K(KEY_TWEN)
#endif
#ifdef KEY_VIDEOPHONE
    K(KEY_VIDEOPHONE)
#endif
#ifdef KEY_GAMES
    K(KEY_GAMES)
#endif
#ifdef KEY_ZOOMIN
    K(KEY_ZOOMIN)
#endif
#ifdef KEY_ZOOMOUT
    K(KEY_ZOOMOUT)
#endif
#ifdef KEY_ZOOMRESET
    K(KEY_ZOOMRESET)
#endif
#ifdef KEY_WORDPROCESSOR
    K(KEY_WORDPROCESSOR)
#endif
#ifdef KEY_EDITOR
    K(KEY_EDITOR)
#endif
#ifdef KEY_SPREADSHEET
    K(KEY_SPREADSHEET)
#endif
#ifdef KEY_GRAPHICSEDITOR
    K(KEY_GRAPHICSEDITOR)
#endif
#ifdef KEY_PRESENTATION
    K(KEY_PRESENTATION)
#endif
#ifdef KEY_DATABASE
    K(KEY_DATABASE)
#endif
#ifdef KEY_NEWS
    K(KEY_NEWS)
#endif
#ifdef KEY_VOICEMAIL
    K(KEY_VOICEMAIL)
#endif
#ifdef KEY_ADDRESSBOOK
    K(KEY_ADDRESSBOOK)
#endif
#ifdef KEY_MESSENGER
    K(KEY_MESSENGER)
#endif
#ifdef KEY_DISPLAYTOGGLE
    K(KEY_DISPLAYTOGGLE)
#endif
#ifdef KEY_BRIGHTNESS_TOGGLE
    K(KEY_BRIGHTNESS_TOGGLE)
#endif
#ifdef KEY_SPELLCHECK
    K(KEY_SPELLCHECK)
#endif
#ifdef KEY_LOGOFF
    K(KEY_LOGOFF)
#endif
#ifdef KEY_DOLLAR
    K(KEY_DOLLAR)
#endif
#ifdef KEY_EURO
    K(KEY_EURO)
#endif
#ifdef KEY_FRAMEBACK
    K(KEY_FRAMEBACK)
#endif
#ifdef KEY_FRAMEFORWARD
    K(KEY_FRAMEFORWARD)
#endif
#ifdef KEY_CONTEXT_MENU
    K(KEY_CONTEXT_MENU)
#endif
#ifdef KEY_MEDIA_REPEAT
    K(KEY_MEDIA_REPEAT)
#endif
#ifdef KEY_10CHANNELSUP
    K(KEY_10CHANNELSUP)
#endif
#ifdef KEY_10CHANNELSDOWN
    K(KEY_10CHANNELSDOWN)
#endif
#ifdef KEY_IMAGES
    K(KEY_IMAGES)
#endif
#ifdef KEY_NOTIFICATION_CENTER
    K(KEY_NOTIFICATION_CENTER)
#endif
#ifdef KEY_PICKUP_PHONE
    K(KEY_PICKUP_PHONE)
#endif
#ifdef KEY_HANGUP_PHONE
    K(KEY_HANGUP_PHONE)
#endif
#ifdef KEY_LINK_PHONE
    K(KEY_LINK_PHONE)
#endif
#ifdef KEY_DEL_EOL
    K(KEY_DEL_EOL)
#endif
#ifdef KEY_DEL_EOS
    K(KEY_DEL_EOS)
#endif
#ifdef KEY_INS_LINE
    K(KEY_INS_LINE)
#endif
#ifdef KEY_DEL_LINE
    K(KEY_DEL_LINE)
#endif
#ifdef KEY_FN
    K(KEY_FN)
#endif
#ifdef KEY_FN_ESC
    K(KEY_FN_ESC)
#endif
#ifdef KEY_FN_F1
    K(KEY_FN_F1)
#endif
#ifdef KEY_FN_F2
    K(KEY_FN_F2)
#endif
#ifdef KEY_FN_F3
    K(KEY_FN_F3)
#endif
#ifdef KEY_FN_F4
    K(KEY_FN_F4)
#endif
#ifdef KEY_FN_F5
    K(KEY_FN_F5)
#endif
#ifdef KEY_FN_F6
    K(KEY_FN_F6)
#endif
#ifdef KEY_FN_F7
    K(KEY_FN_F7)
#endif
#ifdef KEY_FN_F8
    K(KEY_FN_F8)
#endif
#ifdef KEY_FN_F9
    K(KEY_FN_F9)
#endif
#ifdef KEY_FN_F10
    K(KEY_FN_F10)
#endif
#ifdef KEY_FN_F11
    K(KEY_FN_F11)
#endif
#ifdef KEY_FN_F12
    K(KEY_FN_F12)
#endif
#ifdef KEY_FN_1
    K(KEY_FN_1)
#endif
#ifdef KEY_FN_2
    K(KEY_FN_2)
#endif
#ifdef KEY_FN_D
    K(KEY_FN_D)
#endif
#ifdef KEY_FN_E
    K(KEY_FN_E)
#endif
#ifdef KEY_FN_F
    K(KEY_FN_F)
#endif
#ifdef KEY_FN_S
    K(KEY_FN_S)
#endif
#ifdef KEY_FN_B
    K(KEY_FN_B)
#endif
#ifdef KEY_FN_RIGHT_SHIFT
    K(KEY_FN_RIGHT_SHIFT)
#endif
#ifdef KEY_BRL_DOT1
    K(KEY_BRL_DOT1)
#endif
#ifdef KEY_BRL_DOT2
    K(KEY_BRL_DOT2)
#endif
#ifdef KEY_BRL_DOT3
    K(KEY_BRL_DOT3)
#endif
#ifdef KEY_BRL_DOT4
    K(KEY_BRL_DOT4)
#endif
#ifdef KEY_BRL_DOT5
    K(KEY_BRL_DOT5)
#endif
#ifdef KEY_BRL_DOT6
    K(KEY_BRL_DOT6)
#endif
#ifdef KEY_BRL_DOT7
    K(KEY_BRL_DOT7)
#endif
#ifdef KEY_BRL_DOT8
    K(KEY_BRL_DOT8)
#endif
#ifdef KEY_BRL_DOT9
    K(KEY_BRL_DOT9)
#endif
#ifdef KEY_BRL_DOT10
    K(KEY_BRL_DOT10)
#endif
#ifdef KEY_NUMERIC_0
    K(KEY_NUMERIC_0)
#endif
#ifdef KEY_NUMERIC_1
    K(KEY_NUMERIC_1)
#endif
#ifdef KEY_NUMERIC_2
    K(KEY_NUMERIC_2)
#endif
#ifdef KEY_NUMERIC_3
    K(KEY_NUMERIC_3)
#endif
#ifdef KEY_NUMERIC_4
    K(KEY_NUMERIC_4)
#endif
#ifdef KEY_NUMERIC_5
    K(KEY_NUMERIC_5)
#endif
#ifdef KEY_NUMERIC_6
    K(KEY_NUMERIC_6)
#endif
#ifdef KEY_NUMERIC_7
    K(KEY_NUMERIC_7)
#endif
#ifdef KEY_NUMERIC_8
    K(KEY_NUMERIC_8)
#endif
#ifdef KEY_NUMERIC_9
    K(KEY_NUMERIC_9)
#endif
#ifdef KEY_NUMERIC_STAR
    K(KEY_NUMERIC_STAR)
#endif
#ifdef KEY_NUMERIC_POUND
    K(KEY_NUMERIC_POUND)
#endif
#ifdef KEY_NUMERIC_A
    K(KEY_NUMERIC_A)
#endif
#ifdef KEY_NUMERIC_B
    K(KEY_NUMERIC_B)
#endif
#ifdef KEY_NUMERIC_C
    K(KEY_NUMERIC_C)
#endif
#ifdef KEY_NUMERIC_D
    K(KEY_NUMERIC_D)
#endif
#ifdef KEY_CAMERA_FOCUS
    K(KEY_CAMERA_FOCUS)
#endif
#ifdef KEY_WPS_BUTTON
    K(KEY_WPS_BUTTON)
#endif
#ifdef KEY_TOUCHPAD_TOGGLE
    K(KEY_TOUCHPAD_TOGGLE)
#endif
#ifdef KEY_TOUCHPAD_ON
    K(KEY_TOUCHPAD_ON)
#endif
#ifdef KEY_TOUCHPAD_OFF
    K(KEY_TOUCHPAD_OFF)
#endif
#ifdef KEY_CAMERA_ZOOMIN
    K(KEY_CAMERA_ZOOMIN)
#endif
#ifdef KEY_CAMERA_ZOOMOUT
    K(KEY_CAMERA_ZOOMOUT)
#endif
#ifdef KEY_CAMERA_UP
    K(KEY_CAMERA_UP)
#endif
#ifdef KEY_CAMERA_DOWN
    K(KEY_CAMERA_DOWN)
#endif
#ifdef KEY_CAMERA_LEFT
    K(KEY_CAMERA_LEFT)
#endif
#ifdef KEY_CAMERA_RIGHT
    K(KEY_CAMERA_RIGHT)
#endif
#ifdef KEY_ATTENDANT_ON
    K(KEY_ATTENDANT_ON)
#endif
#ifdef KEY_ATTENDANT_OFF
    K(KEY_ATTENDANT_OFF)
#endif
#ifdef KEY_ATTENDANT_TOGGLE
    K(KEY_ATTENDANT_TOGGLE)
#endif
#ifdef KEY_LIGHTS_TOGGLE
    K(KEY_LIGHTS_TOGGLE)
#endif
#ifdef BTN_DPAD_UP
    K(BTN_DPAD_UP)
#endif
#ifdef BTN_DPAD_DOWN
    K(BTN_DPAD_DOWN)
#endif
#ifdef BTN_DPAD_LEFT
    K(BTN_DPAD_LEFT)
#endif
#ifdef BTN_DPAD_RIGHT
    K(BTN_DPAD_RIGHT)
#endif
#ifdef KEY_ALS_TOGGLE
    K(KEY_ALS_TOGGLE)
#endif
#ifdef KEY_ROTATE_LOCK_TOGGLE
    K(KEY_ROTATE_LOCK_TOGGLE)
#endif
#ifdef KEY_REFRESH_RATE_TOGGLE
    K(KEY_REFRESH_RATE_TOGGLE)
#endif
#ifdef KEY_BUTTONCONFIG
    K(KEY_BUTTONCONFIG)
#endif
#ifdef KEY_TASKMANAGER
    K(KEY_TASKMANAGER)
#endif
#ifdef KEY_JOURNAL
    K(KEY_JOURNAL)
#endif
#ifdef KEY_CONTROLPANEL
    K(KEY_CONTROLPANEL)
#endif
#ifdef KEY_APPSELECT
    K(KEY_APPSELECT)
#endif
#ifdef KEY_SCREENSAVER
    K(KEY_SCREENSAVER)
#endif
#ifdef KEY_VOICECOMMAND
    K(KEY_VOICECOMMAND)
#endif
#ifdef KEY_ASSISTANT
    K(KEY_ASSISTANT)
#endif
#ifdef KEY_KBD_LAYOUT_NEXT
    K(KEY_KBD_LAYOUT_NEXT)
#endif
#ifdef KEY_EMOJI_PICKER
    K(KEY_EMOJI_PICKER)
#endif
#ifdef KEY_DICTATE
    K(KEY_DICTATE)
#endif
#ifdef KEY_BRIGHTNESS_MIN
    K(KEY_BRIGHTNESS_MIN)
#endif
#ifdef KEY_BRIGHTNESS_MAX
    K(KEY_BRIGHTNESS_MAX)
#endif
#ifdef KEY_KBDINPUTASSIST_PREV
    K(KEY_KBDINPUTASSIST_PREV)
#endif
#ifdef KEY_KBDINPUTASSIST_NEXT
    K(KEY_KBDINPUTASSIST_NEXT)
#endif
#ifdef KEY_KBDINPUTASSIST_PREVGROUP
    K(KEY_KBDINPUTASSIST_PREVGROUP)
#endif
#ifdef KEY_KBDINPUTASSIST_NEXTGROUP
    K(KEY_KBDINPUTASSIST_NEXTGROUP)
#endif
#ifdef KEY_KBDINPUTASSIST_ACCEPT
    K(KEY_KBDINPUTASSIST_ACCEPT)
#endif
#ifdef KEY_KBDINPUTASSIST_CANCEL
    K(KEY_KBDINPUTASSIST_CANCEL)
#endif
#ifdef KEY_RIGHT_UP
    K(KEY_RIGHT_UP)
#endif
#ifdef KEY_RIGHT_DOWN
    K(KEY_RIGHT_DOWN)
#endif
#ifdef KEY_LEFT_UP
    K(KEY_LEFT_UP)
#endif
#ifdef KEY_LEFT_DOWN
    K(KEY_LEFT_DOWN)
#endif
#ifdef KEY_ROOT_MENU
    K(KEY_ROOT_MENU)
#endif
#ifdef KEY_MEDIA_TOP_MENU
    K(KEY_MEDIA_TOP_MENU)
#endif
#ifdef KEY_NUMERIC_11
    K(KEY_NUMERIC_11)
#endif
#ifdef KEY_NUMERIC_12
    K(KEY_NUMERIC_12)
#endif
#ifdef KEY_AUDIO_DESC
    K(KEY_AUDIO_DESC)
#endif
#ifdef KEY_3D_MODE
    K(KEY_3D_MODE)
#endif
#ifdef KEY_NEXT_FAVORITE
    K(KEY_NEXT_FAVORITE)
#endif
#ifdef KEY_STOP_RECORD
    K(KEY_STOP_RECORD)
#endif
#ifdef KEY_PAUSE_RECORD
    K(KEY_PAUSE_RECORD)
#endif
#ifdef KEY_VOD
    K(KEY_VOD)
#endif
#ifdef KEY_UNMUTE
    K(KEY_UNMUTE)
#endif
#ifdef KEY_FASTREVERSE
    K(KEY_FASTREVERSE)
#endif
#ifdef KEY_SLOWREVERSE
    K(KEY_SLOWREVERSE)
#endif
#ifdef KEY_DATA
    K(KEY_DATA)
#endif
#ifdef KEY_ONSCREEN_KEYBOARD
    K(KEY_ONSCREEN_KEYBOARD)
#endif
#ifdef KEY_PRIVACY_SCREEN_TOGGLE
    K(KEY_PRIVACY_SCREEN_TOGGLE)
#endif
#ifdef KEY_SELECTIVE_SCREENSHOT
    K(KEY_SELECTIVE_SCREENSHOT)
#endif
#ifdef KEY_NEXT_ELEMENT
    K(KEY_NEXT_ELEMENT)
#endif
#ifdef KEY_PREVIOUS_ELEMENT
    K(KEY_PREVIOUS_ELEMENT)
#endif
#ifdef KEY_AUTOPILOT_ENGAGE_TOGGLE
    K(KEY_AUTOPILOT_ENGAGE_TOGGLE)
#endif
#ifdef KEY_MARK_WAYPOINT
    K(KEY_MARK_WAYPOINT)
#endif
#ifdef KEY_SOS
    K(KEY_SOS)
#endif
#ifdef KEY_NAV_CHART
    K(KEY_NAV_CHART)
#endif
#ifdef KEY_FISHING_CHART
    K(KEY_FISHING_CHART)
#endif
#ifdef KEY_SINGLE_RANGE_RADAR
    K(KEY_SINGLE_RANGE_RADAR)
#endif
#ifdef KEY_DUAL_RANGE_RADAR
    K(KEY_DUAL_RANGE_RADAR)
#endif
#ifdef KEY_RADAR_OVERLAY
    K(KEY_RADAR_OVERLAY)
#endif
#ifdef KEY_TRADITIONAL_SONAR
    K(KEY_TRADITIONAL_SONAR)
#endif
#ifdef KEY_CLEARVU_SONAR
    K(KEY_CLEARVU_SONAR)
#endif
#ifdef KEY_SIDEVU_SONAR
    K(KEY_SIDEVU_SONAR)
#endif
#ifdef KEY_NAV_INFO
    K(KEY_NAV_INFO)
#endif
#ifdef KEY_BRIGHTNESS_MENU
    K(KEY_BRIGHTNESS_MENU)
#endif
#ifdef KEY_MACRO1
    K(KEY_MACRO1)
#endif
#ifdef KEY_MACRO2
    K(KEY_MACRO2)
#endif
#ifdef KEY_MACRO3
    K(KEY_MACRO3)
#endif
#ifdef KEY_MACRO4
    K(KEY_MACRO4)
#endif
#ifdef KEY_MACRO5
    K(KEY_MACRO5)
#endif
#ifdef KEY_MACRO6
    K(KEY_MACRO6)
#endif
#ifdef KEY_MACRO7
    K(KEY_MACRO7)
#endif
#ifdef KEY_MACRO8
    K(KEY_MACRO8)
#endif
#ifdef KEY_MACRO9
    K(KEY_MACRO9)
#endif
#ifdef KEY_MACRO10
    K(KEY_MACRO10)
#endif
#ifdef KEY_MACRO11
    K(KEY_MACRO11)
#endif
#ifdef KEY_MACRO12
    K(KEY_MACRO12)
#endif
#ifdef KEY_MACRO13
    K(KEY_MACRO13)
#endif
#ifdef KEY_MACRO14
    K(KEY_MACRO14)
#endif
#ifdef KEY_MACRO15
    K(KEY_MACRO15)
#endif
#ifdef KEY_MACRO16
    K(KEY_MACRO16)
#endif
#ifdef KEY_MACRO17
    K(KEY_MACRO17)
#endif
#ifdef KEY_MACRO18
    K(KEY_MACRO18)
#endif
#ifdef KEY_MACRO19
    K(KEY_MACRO19)
#endif
#ifdef KEY_MACRO20
    K(KEY_MACRO20)
#endif
#ifdef KEY_MACRO21
    K(KEY_MACRO21)
#endif
#ifdef KEY_MACRO22
    K(KEY_MACRO22)
#endif
#ifdef KEY_MACRO23
    K(KEY_MACRO23)
#endif
#ifdef KEY_MACRO24
    K(KEY_MACRO24)
#endif
#ifdef KEY_MACRO25
    K(KEY_MACRO25)
#endif
#ifdef KEY_MACRO26
    K(KEY_MACRO26)
#endif
#ifdef KEY_MACRO27
    K(KEY_MACRO27)
#endif
#ifdef KEY_MACRO28
    K(KEY_MACRO28)
#endif
#ifdef KEY_MACRO29
    K(KEY_MACRO29)
#endif
#ifdef KEY_MACRO30
    K(KEY_MACRO30)
#endif
#ifdef KEY_MACRO_RECORD_START
    K(KEY_MACRO_RECORD_START)
#endif
#ifdef KEY_MACRO_RECORD_STOP
    K(KEY_MACRO_RECORD_STOP)
#endif
#ifdef KEY_MACRO_PRESET_CYCLE
    K(KEY_MACRO_PRESET_CYCLE)
#endif
#ifdef KEY_MACRO_PRESET1
    K(KEY_MACRO_PRESET1)
#endif
#ifdef KEY_MACRO_PRESET2
    K(KEY_MACRO_PRESET2)
#endif
#ifdef KEY_MACRO_PRESET3
    K(KEY_MACRO_PRESET3)
#endif
#ifdef KEY_KBD_LCD_MENU1
    K(KEY_KBD_LCD_MENU1)
#endif
#ifdef KEY_KBD_LCD_MENU2
    K(KEY_KBD_LCD_MENU2)
#endif
#ifdef KEY_KBD_LCD_MENU3
    K(KEY_KBD_LCD_MENU3)
#endif
#ifdef KEY_KBD_LCD_MENU4
    K(KEY_KBD_LCD_MENU4)
#endif
#ifdef KEY_KBD_LCD_MENU5
    K(KEY_KBD_LCD_MENU5)
#endif
#ifdef BTN_TRIGGER_HAPPY
    K(BTN_TRIGGER_HAPPY)
#endif
#ifdef BTN_TRIGGER_HAPPY1
    K(BTN_TRIGGER_HAPPY1)
#endif
#ifdef BTN_TRIGGER_HAPPY2
    K(BTN_TRIGGER_HAPPY2)
#endif
#ifdef BTN_TRIGGER_HAPPY3
    K(BTN_TRIGGER_HAPPY3)
#endif
#ifdef BTN_TRIGGER_HAPPY4
    K(BTN_TRIGGER_HAPPY4)
#endif
#ifdef BTN_TRIGGER_HAPPY5
    K(BTN_TRIGGER_HAPPY5)
#endif
#ifdef BTN_TRIGGER_HAPPY6
    K(BTN_TRIGGER_HAPPY6)
#endif
#ifdef BTN_TRIGGER_HAPPY7
    K(BTN_TRIGGER_HAPPY7)
#endif
#ifdef BTN_TRIGGER_HAPPY8
    K(BTN_TRIGGER_HAPPY8)
#endif
#ifdef BTN_TRIGGER_HAPPY9
    K(BTN_TRIGGER_HAPPY9)
#endif
#ifdef BTN_TRIGGER_HAPPY10
    K(BTN_TRIGGER_HAPPY10)
#endif
#ifdef BTN_TRIGGER_HAPPY11
    K(BTN_TRIGGER_HAPPY11)
#endif
#ifdef BTN_TRIGGER_HAPPY12
    K(BTN_TRIGGER_HAPPY12)
#endif
#ifdef BTN_TRIGGER_HAPPY13
    K(BTN_TRIGGER_HAPPY13)
#endif
#ifdef BTN_TRIGGER_HAPPY14
    K(BTN_TRIGGER_HAPPY14)
#endif
#ifdef BTN_TRIGGER_HAPPY15
    K(BTN_TRIGGER_HAPPY15)
#endif
#ifdef BTN_TRIGGER_HAPPY16
    K(BTN_TRIGGER_HAPPY16)
#endif
#ifdef BTN_TRIGGER_HAPPY17
    K(BTN_TRIGGER_HAPPY17)
#endif
#ifdef BTN_TRIGGER_HAPPY18
    K(BTN_TRIGGER_HAPPY18)
#endif
#ifdef BTN_TRIGGER_HAPPY19
    K(BTN_TRIGGER_HAPPY19)
#endif
#ifdef BTN_TRIGGER_HAPPY20
    K(BTN_TRIGGER_HAPPY20)
#endif
#ifdef BTN_TRIGGER_HAPPY21
    K(BTN_TRIGGER_HAPPY21)
#endif
#ifdef BTN_TRIGGER_HAPPY22
    K(BTN_TRIGGER_HAPPY22)
#endif
#ifdef BTN_TRIGGER_HAPPY23
    K(BTN_TRIGGER_HAPPY23)
#endif
#ifdef BTN_TRIGGER_HAPPY24
    K(BTN_TRIGGER_HAPPY24)
#endif
#ifdef BTN_TRIGGER_HAPPY25
    K(BTN_TRIGGER_HAPPY25)
#endif
#ifdef BTN_TRIGGER_HAPPY26
    K(BTN_TRIGGER_HAPPY26)
#endif
#ifdef BTN_TRIGGER_HAPPY27
    K(BTN_TRIGGER_HAPPY27)
#endif
#ifdef BTN_TRIGGER_HAPPY28
    K(BTN_TRIGGER_HAPPY28)
#endif
#ifdef BTN_TRIGGER_HAPPY29
    K(BTN_TRIGGER_HAPPY29)
#endif
#ifdef BTN_TRIGGER_HAPPY30
    K(BTN_TRIGGER_HAPPY30)
#endif
#ifdef BTN_TRIGGER_HAPPY31
    K(BTN_TRIGGER_HAPPY31)
#endif
#ifdef BTN_TRIGGER_HAPPY32
    K(BTN_TRIGGER_HAPPY32)
#endif
#ifdef BTN_TRIGGER_HAPPY33
    K(BTN_TRIGGER_HAPPY33)
#endif
#ifdef BTN_TRIGGER_HAPPY34
    K(BTN_TRIGGER_HAPPY34)
#endif
#ifdef BTN_TRIGGER_HAPPY35
    K(BTN_TRIGGER_HAPPY35)
#endif
#ifdef BTN_TRIGGER_HAPPY36
    K(BTN_TRIGGER_HAPPY36)
#endif
#ifdef BTN_TRIGGER_HAPPY37
    K(BTN_TRIGGER_HAPPY37)
#endif
#ifdef BTN_TRIGGER_HAPPY38
    K(BTN_TRIGGER_HAPPY38)
#endif
#ifdef BTN_TRIGGER_HAPPY39
    K(BTN_TRIGGER_HAPPY39)
#endif
#ifdef BTN_TRIGGER_HAPPY40
    K(BTN_TRIGGER_HAPPY40)
#endif
};

const size_t KEY_NAME_COUNT = sizeof(KEY_NAME_CODES) / sizeof(KEY_NAME_CODES[0]);
