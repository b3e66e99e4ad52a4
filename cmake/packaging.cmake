# Install rules and the two Debian packages (scripts/package):
#   brantel         the program for the workstations, under /usr
#   brantel-server  the record server with its hooks and migrations, a systemd unit, its account,
#                   its settings file and brantel-server-admin
# The program finds its module and fonts relative to itself (core/config/program_files.h), so the
# layout below is fixed: bin/, lib/brantel/, share/brantel/ under one prefix.

set(BRANTEL_MAINTAINER "Brantel IT <it@brantel.invalid>" CACHE STRING "Maintainer named in the packages")
set(BRANTEL_POCKETBASE "${PROJECT_SOURCE_DIR}/tools/pocketbase" CACHE FILEPATH
  "The record-server binary that goes into brantel-server (scripts/bootstrap fetches it)")

set(pkg "${PROJECT_SOURCE_DIR}/packaging")
set(pkg_out "${PROJECT_BINARY_DIR}/packaging")

# --- the program -----------------------------------------------------------------------------
install(TARGETS brantel RUNTIME DESTINATION bin COMPONENT client)
install(TARGETS brantel_pdf LIBRARY DESTINATION lib/brantel COMPONENT client)
install(DIRECTORY "${PROJECT_BINARY_DIR}/share/brantel/fonts" DESTINATION share/brantel COMPONENT client)
install(FILES "${pkg}/brantel.desktop" DESTINATION share/applications COMPONENT client)
install(FILES "${pkg}/brantel.svg" DESTINATION share/icons/hicolor/scalable/apps COMPONENT client)

# --- the record server -----------------------------------------------------------------------
# Only the binary whose checksum the project pins: the hooks are written for exactly this version.
file(READ "${PROJECT_SOURCE_DIR}/server/pocketbase.sha256" pinned)
string(REGEX MATCH "^[0-9a-f]+" pinned "${pinned}")
get_filename_component(pocketbase_file "${BRANTEL_POCKETBASE}" REALPATH)
if(EXISTS "${pocketbase_file}")
  file(SHA256 "${pocketbase_file}" pocketbase_sum)
  if(NOT pocketbase_sum STREQUAL pinned)
    message(FATAL_ERROR "${pocketbase_file} is not the pinned record server (sha256 ${pocketbase_sum}, expected ${pinned})")
  endif()
  install(PROGRAMS "${pocketbase_file}" DESTINATION lib/brantel-server RENAME pocketbase COMPONENT server)
else()
  message(WARNING "No record-server binary at ${BRANTEL_POCKETBASE}: run scripts/bootstrap before packaging")
endif()
install(DIRECTORY "${PROJECT_SOURCE_DIR}/server/pb_hooks" "${PROJECT_SOURCE_DIR}/server/pb_migrations"
  DESTINATION lib/brantel-server COMPONENT server FILES_MATCHING PATTERN "*.js")
install(PROGRAMS "${pkg}/server/brantel-server-admin" DESTINATION sbin COMPONENT server)
install(FILES "${pkg}/server/brantel-server.service" DESTINATION /lib/systemd/system COMPONENT server)
install(FILES "${pkg}/server/sysusers.conf" DESTINATION lib/sysusers.d RENAME brantel-server.conf COMPONENT server)
# it holds the mail and invoicing credentials: root only (systemd reads it before dropping to the account)
install(FILES "${pkg}/server/server.env" DESTINATION /etc/brantel-server
  PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT server)
install(FILES "${PROJECT_SOURCE_DIR}/docs/server.md" DESTINATION share/doc/brantel-server RENAME README.md
  COMPONENT server)
install(FILES "${pkg}/server/lintian-overrides" DESTINATION share/lintian/overrides RENAME brantel-server
  COMPONENT server)

# --- manual pages, gzipped as Debian keeps them ------------------------------------------------
foreach(page brantel.1:client brantel-server-admin.8:server)
  string(REPLACE ":" ";" page "${page}")
  list(GET page 0 name)
  list(GET page 1 component)
  string(REGEX MATCH "[0-9]$" section "${name}")
  add_custom_command(OUTPUT "${pkg_out}/man/${name}.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${pkg_out}/man"
    COMMAND gzip -9n -c "${pkg}/man/${name}" > "${pkg_out}/man/${name}.gz"
    DEPENDS "${pkg}/man/${name}" VERBATIM)
  list(APPEND BRANTEL_MANUAL_PAGES "${pkg_out}/man/${name}.gz")
  install(FILES "${pkg_out}/man/${name}.gz" DESTINATION "share/man/man${section}" COMPONENT ${component})
endforeach()
# the workstation's own short guide
install(FILES "${PROJECT_SOURCE_DIR}/docs/workstation.md" DESTINATION share/doc/brantel RENAME README.md
  COMPONENT client)

# --- what Debian asks of every package: copyright and changelog -------------------------------
string(TIMESTAMP BRANTEL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(component client server)
  if(component STREQUAL client)
    set(BRANTEL_PACKAGE_NAME brantel)
  else()
    set(BRANTEL_PACKAGE_NAME brantel-server)
  endif()
  configure_file("${pkg}/changelog.in" "${pkg_out}/${component}/changelog" @ONLY)
  add_custom_command(OUTPUT "${pkg_out}/${component}/changelog.gz"
    COMMAND gzip -9nf -k "${pkg_out}/${component}/changelog"
    DEPENDS "${pkg_out}/${component}/changelog" VERBATIM)
  list(APPEND BRANTEL_CHANGELOGS "${pkg_out}/${component}/changelog.gz")
  install(FILES "${pkg_out}/${component}/changelog.gz" DESTINATION "share/doc/${BRANTEL_PACKAGE_NAME}"
    COMPONENT ${component})
  install(FILES "${pkg}/copyright.${component}" DESTINATION "share/doc/${BRANTEL_PACKAGE_NAME}"
    RENAME copyright COMPONENT ${component})
endforeach()
add_custom_target(brantel_changelogs ALL DEPENDS ${BRANTEL_CHANGELOGS} ${BRANTEL_MANUAL_PAGES})
set(maint "${pkg_out}/server/control")
file(MAKE_DIRECTORY "${maint}")
foreach(script postinst prerm postrm)
  file(COPY "${pkg}/server/${script}" DESTINATION "${maint}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
file(WRITE "${maint}/conffiles" "/etc/brantel-server/server.env\n")

# --- the packages -----------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brantel)
set(CPACK_PACKAGE_VERSION "${BRANTEL_BUILD_VERSION}")
set(CPACK_PACKAGE_VENDOR "Brantel")
set(CPACK_PACKAGE_CONTACT "${BRANTEL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRANTEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brantel.invalid/")
set(CPACK_DEBIAN_PACKAGE_RELEASE "")

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME brantel)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SHLIBDEPS ON)
# what the libraries do not name: the toolkit's window plugins and translations, a session bus and a
# keyring that speaks the Secret Service, where the sign-in is kept
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-translations-l10n, gnome-keyring, default-dbus-session-bus | dbus-session-bus")
# printing: the toolkit's print dialog lists the printers of CUPS
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "cups")
# the description names the server this build reaches, so that `dpkg -s brantel` tells builds apart
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "Büroprogramm für Container, Geräte, Touren und Waage
Das Büroprogramm einer Firma, die Mulden und Container vermietet, Geräte
verleiht, Touren zu Baustellen fährt und eine Fahrzeugwaage betreibt. Alle
Daten liegen auf dem Brantel-Server (Paket brantel-server); angemeldet wird
mit einem Code per Mail.
.
Gebaut für den Server ${BRANTEL_SERVER_URL}.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME brantel-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_SERVER_PACKAGE_ARCHITECTURE amd64)
# curl: the invoicing service is called with it; unzip: brantel-server-admin restore
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "systemd, tzdata, curl, unzip, init-system-helpers (>= 1.54~)")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA "${maint}/postinst;${maint}/prerm;${maint}/postrm;${maint}/conffiles")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Datensatz-Server für das Büroprogramm Brantel
PocketBase 0.22.20 mit den Regeln, Routen und dem Datenschema von Brantel,
als Systemdienst unter einem eigenen Konto; die Daten liegen nur für dieses
Konto lesbar in /var/lib/brantel-server. Einstellungen stehen in
/etc/brantel-server/server.env, Administratoren legt brantel-server-admin an.")

include(CPack)
