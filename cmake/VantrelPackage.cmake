# The Debian binary package, made by CPack's DEB generator from an installation of this tree
# (`make package`: the package preset, a release build). Its Depends line is computed from the
# shared libraries the programs link, plus the fonts the window's fixed layout is measured with.
# Qt's translations are recommended.

set(VANTREL_DEB_RELEASE 1)
set(VANTREL_DEB_MAINTAINER "Vantrel developers <developers@vantrel.org>")

# The changelog shipped in the package must name the version the package has.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog vantrel_changelog_head LIMIT_COUNT 1)
set(vantrel_deb_version ${PROJECT_VERSION}-${VANTREL_DEB_RELEASE})
if(NOT vantrel_changelog_head MATCHES "^vantrel \\(${vantrel_deb_version}\\) ")
    message(FATAL_ERROR "packaging/debian/changelog begins with '${vantrel_changelog_head}', "
                        "not with an entry for ${vantrel_deb_version}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VANTREL_DEB_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control program for three USB HID bench instruments")
set(CPACK_PACKAGE_DESCRIPTION
    "Vantrel drives a family of three small USB HID bench instruments from one
window: a two-input chart recorder, voltmeter and oscilloscope; a generator
with square-wave and logic outputs; and a frequency meter that also serves as
a digital dial scale. It recognises each instrument as it is plugged in, reads
its calibration, polls it and shows its readings, calibrates the instruments
and records readings to text files.

The package holds the program, a demonstration on simulated instruments, a
USB/IP server that offers the simulated instruments to the machine's own USB
stack (attached with the usbip tools), and a udev rule that gives the user at
the seat access to the instruments.")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VANTREL_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VANTREL_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the computed dependencies do not name them: the sound library (at the
# first beep), the SVG module, whose icon engine plugin draws the program's icon, and the MQTT
# client library (when a broker is asked for; 1.6 is the oldest with every function the
# publisher calls, mosquitto_int_option the newest of them).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, libcanberra0, libqt6svg6, libmosquitto1 (>= 1.6)")
# Qt's own texts (dialogs, edit menus) in the user's language: loaded where they are installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# The client tools that attach what vantrel-usbip-bench offers.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS usbip)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
