#!/usr/bin/python3
"""Uses the installed program as a member of staff would, on the X display of DISPLAY: finds
each window and control through the accessibility interface the program offers screen
readers (AT-SPI), clicks it with the pointer and types with the keyboard (xdotool). Run it
inside a D-Bus session (dbus-run-session); it starts `velmora` itself.

  drive.py primeiro-inicio PASTA_DE_BACKUP NOME   the first start of a user: chooses the
        backup folder when asked, saves a record whose author is NOME, quits with a backup
  drive.py confere NOME   starts the program, finds the record of NOME in the register, quits
        without a backup
"""

import os
import subprocess
import sys
import time

import pyatspi

TIMEOUT = 60


class Failure(Exception):
    pass


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # a control that went away while being looked at
        return False


def described(node):
    """Its role and name; nothing for a control that went away."""
    try:
        return node.getRoleName(), node.name
    except Exception:
        return "", ""


def descendants(node):
    try:
        children = list(node)
    except Exception:  # went away
        return
    for child in children:
        if child is None or not showing(child):
            continue
        yield child
        yield from descendants(child)


def program():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == "velmora":
            return application
    return None


def windows():
    application = program()
    return [window for window in application if window is not None] if application else []


def texts_shown():
    """Every label and text of the windows shown, to say what the program showed instead."""
    shown = []
    for window in windows():
        for node in descendants(window):
            role, name = described(node)
            if role in ("label", "text") and name:
                shown.append(name)
    return shown


def wait_for(what, find):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.3)
    raise Failure("%s não apareceu; janelas: %s; na tela: %s" %
                  (what, [described(window) for window in windows()], texts_shown()))


def window(title):
    """The window whose title starts with `title` (Qt adds " — Velmora")."""
    def find():
        for candidate in windows():
            if candidate.name.startswith(title):
                return candidate
        return None
    return wait_for("a janela \"%s\"" % title, find)


def control(parent, role, name):
    def find():
        for node in descendants(parent):
            if described(node) == (role, name):
                return node
        return None
    return wait_for("\"%s\" (%s)" % (name, role), find)


def message(text):
    """A message box showing `text`."""
    def find():
        for candidate in windows():
            for node in descendants(candidate):
                if described(node) == ("label", text):
                    return candidate
        return None
    return wait_for("a mensagem \"%s\"" % text, find)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def click(node):
    print("  clica em \"%s\"" % node.name, flush=True)
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", str(extents.x + extents.width // 2), str(extents.y + extents.height // 2),
            "click", "1")
    time.sleep(0.5)


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def press(parent, name):
    button = control(parent, "push button", name)
    deadline = time.monotonic() + TIMEOUT
    while not enabled(button):
        if time.monotonic() > deadline:
            raise Failure("o botão \"%s\" não ficou habilitado" % name)
        time.sleep(0.3)
    click(button)


def type_text(text):
    xdotool("type", "--delay", "30", text)


def focused_text(parent):
    def find():
        for node in descendants(parent):
            if described(node)[0] == "text" and node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
        return None
    return wait_for("o campo com o cursor", find)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


programs = []  # every program started, stopped when the test fails


def start():
    """The launcher, as the Office menu starts it; the program's main window."""
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    pyatspi.Registry.getDesktop(0)  # the accessibility bus is up before the program asks for it
    programs.append(subprocess.Popen(["velmora"], env=environment))
    return programs[-1], window("Velmora 7")


def quit(started, main, backup):
    """Sair, answering the program's offer of a backup."""
    press(main, "Sair")
    offer = message("Deseja realizar backup da base de dados?")
    if backup:
        press(offer, "OK")
        press(message("o backup foi realizado."), "OK")
    else:
        press(offer, "Cancelar")
    try:
        started.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("o programa não terminou depois de Sair; na tela: %s" % texts_shown())
    if started.returncode != 0:
        raise Failure("o programa terminou com o código %d" % started.returncode)


def first_start(backup_folder, name):
    started, main = start()
    # No backup folder yet: the program asks for one, and the user chooses it.
    press(message("Por favor escolha uma pasta para backup da base de dados."), "OK")
    backup = window("Backup da Base de Dados")
    press(backup, "Escolher caminho da pasta para o backup da base de dados")
    window("Salvar")  # the file dialog, with its file name selected
    xdotool("key", "ctrl+a")
    type_text(os.path.join(backup_folder, "base.mdb"))
    xdotool("key", "Return")
    control(backup, "label", backup_folder)
    press(backup, "Sair")

    press(main, "Cadastro")
    register = window("Cadastro")
    press(register, "Incluir")
    author = focused_text(register)
    type_text(name)
    press(register, "Gravar")
    # Saved: the register is back to browsing, with Incluir to press again.
    wait_for("o registro gravado", lambda: register if enabled(control(register, "push button", "Incluir")) and
             not enabled(control(register, "push button", "Gravar")) else None)
    if text_of(author) != name:
        raise Failure("o registro gravado mostra \"%s\"" % text_of(author))
    press(register, "Sair")
    quit(started, main, backup=True)


def check(name):
    started, main = start()
    press(main, "Cadastro")
    register = window("Cadastro")
    wait_for("o registro de %s" % name,
             lambda: register if any(described(node)[0] == "text" and text_of(node) == name
                                     for node in descendants(register)) else None)
    press(register, "Sair")
    quit(started, main, backup=False)


def main():
    try:
        if sys.argv[1:2] == ["primeiro-inicio"] and len(sys.argv) == 4:
            first_start(sys.argv[2], sys.argv[3])
        elif sys.argv[1:2] == ["confere"] and len(sys.argv) == 3:
            check(sys.argv[2])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except Failure as failure:
        print("FALHOU: %s" % failure, file=sys.stderr)
        for started in programs:
            started.kill()
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
